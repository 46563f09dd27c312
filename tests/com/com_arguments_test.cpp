// Automation values a client hands the component: arrays whose elements are not what the
// VARIANT declares, by-reference chains that are null or loop, enumerators that fail half way,
// objects that pretend to be the component's own dispatch wrappers, malformed DISPPARAMS.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "com_session.h"
#include "component/com/automation.h"
#include "component/com/dispatch_stub.h"
#include "dd/common/collection.h"

namespace comtest {
namespace {

std::int32_t errorOf(const VARIANT& v) {
    try {
        (void)com::fromVariant(v);
    } catch (const host::Error& e) {
        return e.code();
    }
    return 0;
}

// A SAFEARRAY of `type` holding the numbers 1..n.
SAFEARRAY* arrayOf(VARTYPE type, LONG n) {
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(n));
    for (LONG i = 0; i < n; ++i) {
        if (type == VT_VARIANT) {
            com::Value item;
            V_VT(&item) = VT_I2;
            V_I2(&item) = static_cast<SHORT>(i + 1);
            SafeArrayPutElement(array, &i, &item);
        } else {
            std::int32_t item = i + 1;
            SafeArrayPutElement(array, &i, &item);
        }
    }
    return array;
}

TEST(ComArguments, ArraysMustHoldTheElementsTheirVariantDeclares) {
    com::Value ints;
    V_VT(&ints) = VT_ARRAY | VT_I4;
    V_ARRAY(&ints) = arrayOf(VT_I4, 3);
    EXPECT_EQ(com::fromVariant(ints.get()), host::Variant(host::ArrayI4{1, 2, 3}));

    com::Value variants;
    V_VT(&variants) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&variants) = arrayOf(VT_VARIANT, 3);
    EXPECT_EQ(com::fromVariant(variants.get()), host::Variant(host::ArrayI4{1, 2, 3}));

    // Declared as Long elements, holding VARIANTs (four times as wide), and the other way round.
    com::Value lying;
    V_VT(&lying) = VT_ARRAY | VT_I4;
    V_ARRAY(&lying) = arrayOf(VT_VARIANT, 64);
    EXPECT_EQ(errorOf(lying.get()), host::kTypeMismatch);
    V_VT(&lying) = VT_ARRAY | VT_VARIANT;
    SafeArrayDestroy(V_ARRAY(&lying));
    V_ARRAY(&lying) = arrayOf(VT_I4, 64);
    EXPECT_EQ(errorOf(lying.get()), host::kTypeMismatch);

    // Two dimensions, no array at all, and arrays of types the contract has none of.
    SAFEARRAYBOUND bounds[2] = {
        {2, 0},
        {2, 0}
    };
    com::Value square;
    V_VT(&square) = VT_ARRAY | VT_I4;
    V_ARRAY(&square) = SafeArrayCreate(VT_I4, 2, bounds);
    EXPECT_EQ(errorOf(square.get()), host::kTypeMismatch);
    VARIANT none;
    VariantInit(&none);
    V_VT(&none) = VT_ARRAY | VT_I4;
    V_ARRAY(&none) = nullptr;
    EXPECT_EQ(errorOf(none), host::kTypeMismatch);
    com::Value doubles;
    V_VT(&doubles) = VT_ARRAY | VT_R8;
    V_ARRAY(&doubles) = SafeArrayCreateVector(VT_R8, 0, 2);
    EXPECT_EQ(errorOf(doubles.get()), host::kTypeMismatch);
}

// An array's upper bound is its lower bound plus its count less one in 32-bit arithmetic: at the
// edges of the index range it wraps around. Every element is read, or the array is refused
// when some element lies past the largest index; none is dropped silently.
TEST(ComArguments, ArraysAreReadWholeAtTheEdgesOfTheIndexRange) {
    constexpr LONG kMax = std::numeric_limits<LONG>::max();
    constexpr LONG kMin = std::numeric_limits<LONG>::min();
    struct Case {
        LONG low;
        ULONG count;
        std::int32_t error; // 0: read as 1..count
    };
    constexpr Case kCases[] = {
        {kMin,     0, 0                }, // the upper bound wraps to the largest index
        {kMin,     2, 0                },
        {-1,       3, 0                },
        {kMax - 1, 3, host::kInvalidArg}, // the third element has no index
        {kMax,     2, host::kInvalidArg},
    };
    for (const VARTYPE type : {VT_I4, VT_VARIANT}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", from " << c.low << ", "
                                            << c.count << " elements");
            com::Value value;
            V_VT(&value) = static_cast<VARTYPE>(VT_ARRAY | type);
            V_ARRAY(&value) = SafeArrayCreateVector(type, c.low, c.count);
            ASSERT_NE(V_ARRAY(&value), nullptr);
            if (c.error != 0) {
                EXPECT_EQ(errorOf(value.get()), c.error);
                continue;
            }
            host::ArrayI4 expected;
            for (ULONG k = 0; k < c.count; ++k) {
                LONG i = c.low + static_cast<LONG>(k);
                com::Value item;
                V_VT(&item) = VT_I4;
                V_I4(&item) = static_cast<LONG>(k + 1);
                void* put = type == VT_VARIANT ? static_cast<void*>(&item)
                                               : static_cast<void*>(&V_I4(&item));
                ASSERT_EQ(SafeArrayPutElement(V_ARRAY(&value), &i, put), S_OK) << "index " << i;
                expected.push_back(static_cast<std::int32_t>(k + 1));
            }
            EXPECT_EQ(com::fromVariant(value.get()), host::Variant(expected));
        }
    }
}

TEST(ComArguments, ByReferenceChainsAreFollowedOnlyWhileTheyAreSound) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_I4;
    V_I4(&value) = 42;
    VARIANT first;
    V_VT(&first) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&first) = &value;
    VARIANT second;
    V_VT(&second) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&second) = &first;
    EXPECT_EQ(com::fromVariant(second), host::Variant(std::int32_t{42}));

    VARIANT nullRef;
    V_VT(&nullRef) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&nullRef) = nullptr;
    EXPECT_EQ(errorOf(nullRef), host::kInvalidArg);

    VARIANT loop;
    V_VT(&loop) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&loop) = &loop;
    EXPECT_EQ(errorOf(loop), host::kInvalidArg);

    const VARTYPE typedRefs[] = {VT_I2, VT_I4, VT_R8, VT_BSTR, VT_DISPATCH, VT_ARRAY | VT_I4};
    for (const VARTYPE typed : typedRefs) {
        VARIANT nullTyped;
        V_VT(&nullTyped) = static_cast<VARTYPE>(VT_BYREF | typed);
        V_BYREF(&nullTyped) = nullptr;
        EXPECT_EQ(errorOf(nullTyped), host::kInvalidArg) << typed;
    }
}

// A host object that no automation shape fits: passing it to COM fails.
class Unshaped final : public host::Object {};

TEST(ComArguments, AFailingEnumeratorHandsNothingOverAndKeepsItsPlace) {
    auto collection = host::make<dd::Collection>();
    collection->Add(std::int32_t{7}, host::Empty{});
    collection->Add(host::Ref<host::Object>(host::make<Unshaped>()), host::Empty{});
    auto dispatch = com::Ptr<IDispatch>::adopt(com::dispatchFor(collection));
    ASSERT_TRUE(dispatch);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    com::Value result;
    ASSERT_EQ(dispatch->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                               nullptr, nullptr),
              S_OK);
    com::Ptr<IEnumVARIANT> items;
    ASSERT_EQ(V_UNKNOWN(&result)->QueryInterface(IID_IEnumVARIANT, items.outVoid()), S_OK);

    VARIANT out[2];
    V_VT(&out[0]) = VT_ERROR; // what the callee finds must not matter
    V_VT(&out[1]) = VT_ERROR;
    ULONG fetched = 99;
    EXPECT_TRUE(FAILED(items->Next(2, out, &fetched)));
    EXPECT_EQ(fetched, 0U);
    EXPECT_EQ(V_VT(&out[0]), VT_EMPTY) << "the entry filled before the failure is cleared";

    com::Value again;
    EXPECT_EQ(items->Next(1, &again, &fetched), S_OK);
    EXPECT_EQ(fetched, 1U);
    EXPECT_EQ(com::fromVariant(again.get()), host::Variant(std::int32_t{7}))
        << "the enumerator starts again where the failed call started";
    EXPECT_EQ(items->Next(2, out, nullptr), E_INVALIDARG) << "more than one needs a count";
}

// An object that answers every interface identifier with itself, the component's private one
// included.
class Impostor final : public IDispatch {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID /*iid*/, void** out) override {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* /*count*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT /*index*/, LCID /*lcid*/,
                                          ITypeInfo** /*info*/) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT /*count*/,
                                            LCID /*lcid*/, DISPID* /*ids*/) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID /*id*/, REFIID /*iid*/, LCID /*lcid*/, WORD /*flags*/,
                                     DISPPARAMS* /*params*/, VARIANT* /*result*/,
                                     EXCEPINFO* /*info*/, UINT* /*argError*/) override {
        return E_NOTIMPL;
    }
    ULONG refs = 1;
};

TEST(ComArguments, OnlyTheModulesOwnLiveWrappersAreTakenForNativeObjects) {
    Impostor impostor;
    EXPECT_FALSE(com::nativeObject(&impostor)) << "a stranger answering the private identifier";
    EXPECT_EQ(impostor.refs, 1U) << "the reference it handed out is released";

    auto collection = host::make<dd::Collection>();
    auto wrapper = com::Ptr<IDispatch>::adopt(com::dispatchFor(collection));
    EXPECT_EQ(com::nativeObject(wrapper.get()).get(), static_cast<host::Object*>(collection.get()));
}

TEST(ComArguments, MalformedDispatchParametersAreRefused) {
    auto collection = host::make<dd::Collection>();
    auto wrapper = com::Ptr<IDispatch>::adopt(com::dispatchFor(collection));
    DISPPARAMS missing{nullptr, nullptr, 1, 0};
    com::Value result;
    EXPECT_EQ(wrapper->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &missing, &result, nullptr, nullptr),
              E_POINTER);
    VARIANT arg;
    VariantInit(&arg);
    DISPPARAMS namedWithoutIds{&arg, nullptr, 1, 1};
    EXPECT_EQ(wrapper->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &namedWithoutIds, &result, nullptr,
                              nullptr),
              E_POINTER);
}

} // namespace
} // namespace comtest
