// COM arguments into the component: VARIANTs of every kind a host may pass (scalars of every
// type, texts of odd lengths and invalid UTF-16, by-reference chains with null pointers and
// loops, arrays of any element type and bounds, nested arrays of VARIANTs, objects that are
// Nothing or answer QueryInterface strangely). Each goes through fromVariant, keepVariant,
// toVariant and followRef, built natively over the stand-ins of fuzz/win32. A refusal must be
// host::Error with a failure code; what is read must come back as itself; the caller's VARIANT
// is never changed; every reference taken on a host object is given back.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "component/com/automation.h"

namespace {

// A host object: it counts its references (the run owns one), answers QueryInterface for
// IDispatch as told, and has a default property (DISPID_VALUE) that automation reads when it
// converts the object to a number.
class FakeObject final : public IDispatch {
  public:
    enum class Answer { Itself, Refuses, NullWithSuccess };
    FakeObject(Answer answer, std::int32_t value, bool valueFails)
        : answer_(answer), value_(value), valueFails_(valueFails) {}
    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;
    virtual ~FakeObject() = default;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        if (iid == IID_IUnknown || (iid == IID_IDispatch && answer_ == Answer::Itself)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return iid == IID_IDispatch && answer_ == Answer::NullWithSuccess ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        if (refs_ <= 1) {
            __builtin_trap(); // released more often than referenced
        }
        return --refs_;
    }
    HRESULT GetTypeInfoCount(UINT* /*count*/) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** /*info*/) override {
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT /*count*/, LCID /*lcid*/,
                          DISPID* /*ids*/) override {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID member, REFIID /*iid*/, LCID /*lcid*/, WORD flags, DISPPARAMS* /*params*/,
                   VARIANT* result, EXCEPINFO* /*exception*/, UINT* /*argumentError*/) override {
        if (member != DISPID_VALUE || (flags & DISPATCH_PROPERTYGET) == 0 || result == nullptr ||
            valueFails_) {
            return DISP_E_MEMBERNOTFOUND;
        }
        V_VT(result) = VT_I4;
        V_I4(result) = value_;
        return S_OK;
    }
    [[nodiscard]] ULONG references() const noexcept { return refs_; }

  private:
    Answer answer_;
    std::int32_t value_;
    bool valueFails_;
    ULONG refs_ = 1;
};

constexpr VARTYPE kScalarTypes[] = {VT_EMPTY, VT_NULL,  VT_I2,   VT_I4,      VT_R4,  VT_R8,  VT_CY,
                                    VT_DATE,  VT_ERROR, VT_BOOL, VT_DECIMAL, VT_I1,  VT_UI1, VT_UI2,
                                    VT_UI4,   VT_I8,    VT_UI8,  VT_INT,     VT_UINT};
constexpr VARTYPE kElementTypes[] = {VT_I4,   VT_VARIANT,  VT_I1,     VT_UI1,  VT_I2,   VT_UI2,
                                     VT_BOOL, VT_UI4,      VT_INT,    VT_UINT, VT_R4,   VT_ERROR,
                                     VT_I8,   VT_UI8,      VT_R8,     VT_CY,   VT_DATE, VT_DECIMAL,
                                     VT_BSTR, VT_DISPATCH, VT_UNKNOWN};

// Everything the host owns in one run: the cells that by-reference values point to and the
// host objects. At the end every cell is cleared and every object must be back to the one
// reference the run holds.
class Host {
  public:
    explicit Host(FuzzedDataProvider& in) : in_(in) {}
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host() {
        for (VARIANT& cell : cells_) {
            VariantClear(&cell);
        }
        for (const auto& object : objects_) {
            if (object->references() != 1) {
                __builtin_trap(); // a reference taken and never given back
            }
        }
    }

    // A VARIANT the caller owns (VariantClear).
    VARIANT decode(int depth) {
        VARIANT out;
        VariantInit(&out);
        if (depth > 4 || --budget_ < 0) {
            return out;
        }
        switch (in_.ConsumeIntegralInRange(0, 7)) {
        case 0:
            scalar(out);
            break;
        case 1:
            V_BSTR(&out) = text();
            V_VT(&out) = VT_BSTR;
            break;
        case 2:
            V_DISPATCH(&out) = object();
            V_VT(&out) = in_.ConsumeBool() ? VT_DISPATCH : VT_UNKNOWN;
            break;
        case 3:
            array(out, depth);
            break;
        case 4:
            typedReference(out, depth);
            break;
        case 5: // VT_BYREF | VT_VARIANT, its target possibly a reference again
            V_VT(&out) = VT_BYREF | VT_VARIANT;
            V_VARIANTREF(&out) = in_.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : cell(depth);
            break;
        case 6:
            loop(out);
            break;
        case 7: // any type at all, with nothing in it
            V_VT(&out) = in_.ConsumeIntegral<VARTYPE>();
            V_I8(&out) = 0;
            break;
        }
        return out;
    }

  private:
    template <std::size_t N> VARTYPE pick(const VARTYPE (&types)[N]) {
        return types[in_.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
    }

    void scalar(VARIANT& out) {
        const VARTYPE type = pick(kScalarTypes);
        if (type == VT_DECIMAL) {
            DECIMAL d{};
            d.scale = in_.ConsumeIntegralInRange<BYTE>(0, 31); // above 28 is invalid
            d.sign = in_.ConsumeBool() ? DECIMAL_NEG : in_.ConsumeIntegral<BYTE>();
            d.Hi32 = in_.ConsumeIntegral<ULONG>();
            d.Lo64 = in_.ConsumeIntegral<ULONGLONG>();
            V_DECIMAL(&out) = d;
        } else {
            V_I8(&out) = in_.ConsumeIntegral<LONGLONG>(); // NaN, infinities, any bit pattern
        }
        V_VT(&out) = type;
    }

    // Null, raw UTF-16 bytes (an odd length, lone surrogates) or a widened ASCII text.
    BSTR text() {
        switch (in_.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return nullptr;
        case 1: {
            const std::string bytes = in_.ConsumeRandomLengthString(64);
            return SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
        }
        default: {
            const std::string ascii = in_.ConsumeRandomLengthString(24);
            std::u16string wide(ascii.begin(), ascii.end());
            return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()),
                                     static_cast<UINT>(wide.size()));
        }
        }
    }

    // Nothing, a new host object or one already passed (the reference is the value's own).
    IDispatch* object() {
        const int choice = in_.ConsumeIntegralInRange(0, 3);
        if (choice == 0) {
            return nullptr;
        }
        FakeObject* object = nullptr;
        if (choice == 1 && !objects_.empty()) {
            object =
                objects_[in_.ConsumeIntegralInRange<std::size_t>(0, objects_.size() - 1)].get();
        } else {
            const auto answer = static_cast<FakeObject::Answer>(in_.ConsumeIntegralInRange(0, 2));
            const auto value = in_.ConsumeIntegral<std::int32_t>();
            objects_.push_back(std::make_unique<FakeObject>(answer, value, in_.ConsumeBool()));
            object = objects_.back().get();
        }
        object->AddRef();
        return object;
    }

    LONG lowerBound() {
        constexpr LONG kBounds[] = {0,
                                    1,
                                    -1,
                                    std::numeric_limits<LONG>::max(),
                                    std::numeric_limits<LONG>::max() - 2,
                                    std::numeric_limits<LONG>::min()};
        return in_.ConsumeBool() ? kBounds[in_.ConsumeIntegralInRange<std::size_t>(0, 5)]
                                 : in_.ConsumeIntegral<LONG>();
    }

    void array(VARIANT& out, int depth) {
        const VARTYPE element = pick(kElementTypes);
        const UINT dims =
            in_.ConsumeIntegralInRange(0, 7) == 0 ? in_.ConsumeIntegralInRange(2, 3) : 1;
        SAFEARRAYBOUND bounds[3] = {};
        for (UINT d = 0; d < dims; ++d) {
            bounds[d].lLbound = lowerBound();
            bounds[d].cElements = in_.ConsumeIntegralInRange<ULONG>(0, dims == 1 ? 12 : 3);
        }
        SAFEARRAY* array = SafeArrayCreate(element, dims, bounds);
        if (array != nullptr) {
            fill(array, element, dims, bounds, depth);
            if (in_.ConsumeIntegralInRange(0, 7) == 0) {
                array->fFeatures &= static_cast<USHORT>(~FADF_HAVEVARTYPE); // made by hand
            }
        }
        // Mostly the array's own element type, sometimes another one.
        const VARTYPE declared =
            in_.ConsumeIntegralInRange(0, 3) == 0 ? pick(kElementTypes) : element;
        V_VT(&out) = static_cast<VARTYPE>(VT_ARRAY | declared);
        V_ARRAY(&out) = array;
    }

    void fill(SAFEARRAY* array, VARTYPE element, UINT dims, const SAFEARRAYBOUND* bounds,
              int depth) {
        std::size_t count = 1;
        for (UINT d = 0; d < dims; ++d) {
            count *= bounds[d].cElements;
        }
        for (std::size_t flat = 0; flat < count && in_.remaining_bytes() > 0; ++flat) {
            LONG indices[3] = {};
            std::size_t rest = flat;
            for (UINT d = 0; d < dims; ++d) {
                // Wraps past the largest LONG as the host's own index arithmetic would.
                indices[d] = static_cast<LONG>(static_cast<ULONG>(bounds[d].lLbound) +
                                               static_cast<ULONG>(rest % bounds[d].cElements));
                rest /= bounds[d].cElements;
            }
            if (element == VT_VARIANT) {
                VARIANT item = decode(depth + 1);
                SafeArrayPutElement(array, indices, &item);
                VariantClear(&item);
            } else if (element == VT_BSTR) {
                BSTR item = text();
                SafeArrayPutElement(array, indices, item);
                SysFreeString(item);
            } else if (element == VT_DISPATCH || element == VT_UNKNOWN) {
                IDispatch* item = object();
                SafeArrayPutElement(array, indices, item);
                if (item != nullptr) {
                    item->Release();
                }
            } else {
                std::uint8_t bytes[16] = {};
                in_.ConsumeData(bytes, sizeof bytes);
                SafeArrayPutElement(array, indices, bytes);
            }
        }
    }

    // A typed reference (VT_BYREF | the type of the value it points to), or a null pointer.
    void typedReference(VARIANT& out, int depth) {
        VARIANT* target = cell(depth);
        if ((V_VT(target) & VT_BYREF) != 0) {
            V_VT(&out) = VT_BYREF | VT_VARIANT; // a reference to a reference
            V_VARIANTREF(&out) = target;
            return;
        }
        V_VT(&out) = static_cast<VARTYPE>(VT_BYREF | V_VT(target));
        V_BYREF(&out) = V_VT(target) == VT_DECIMAL ? static_cast<void*>(&V_DECIMAL(target))
                                                   : static_cast<void*>(&V_I8(target));
        if (in_.ConsumeIntegralInRange(0, 7) == 0) {
            V_BYREF(&out) = nullptr;
        }
    }

    // VT_BYREF | VT_VARIANT references that lead back to where they started.
    void loop(VARIANT& out) {
        const int length = in_.ConsumeIntegralInRange(1, 3);
        VARIANT* ring[3] = {};
        for (int i = 0; i < length; ++i) {
            ring[i] = &cells_.emplace_back();
        }
        for (int i = 0; i < length; ++i) {
            V_VT(ring[i]) = VT_BYREF | VT_VARIANT;
            V_VARIANTREF(ring[i]) = ring[(i + 1) % length];
        }
        V_VT(&out) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&out) = ring[0];
    }

    VARIANT* cell(int depth) {
        VARIANT value = decode(depth + 1);
        return &cells_.emplace_back(value);
    }

    FuzzedDataProvider& in_;
    int budget_ = 64; // VARIANTs per run, nested ones included
    std::deque<VARIANT> cells_;
    std::vector<std::unique_ptr<FakeObject>> objects_;
};

// A refusal is host::Error with a failure code, which reaches an automation client with its
// error information set.
template <class F> void refusedCleanly(F&& f) {
    try {
        f();
    } catch (const host::Error& error) {
        if (error.code() >= 0 ||
            SUCCEEDED(com::fail(error, L"Fuzz", IID_IDispatch, com::Codes::Automation))) {
            __builtin_trap();
        }
    }
}

bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Two host values are the same value; objects are the same when they reach COM as the same
// IDispatch.
bool same(const host::Variant& a, const host::Variant& b) {
    using K = host::Variant::Kind;
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
    case K::R4:
        return sameNumber(a.as<float>(), b.as<float>());
    case K::R8:
        return sameNumber(a.as<double>(), b.as<double>());
    case K::Object: {
        IDispatch* first = com::toDispatch(a.as<host::Ref<host::Object>>());
        IDispatch* second = com::toDispatch(b.as<host::Ref<host::Object>>());
        const bool equal = first == second;
        for (IDispatch* d : {first, second}) {
            if (d != nullptr) {
                d->Release();
            }
        }
        return equal;
    }
    default:
        return a == b;
    }
}

bool sameVariant(const VARIANT& a, const VARIANT& b);

bool sameText(BSTR a, BSTR b) {
    return (a == nullptr) == (b == nullptr) && SysStringByteLen(a) == SysStringByteLen(b) &&
           (a == nullptr || std::memcmp(a, b, SysStringByteLen(a)) == 0);
}

// Two arrays with the same shape, element type and elements.
bool sameArray(SAFEARRAY* a, SAFEARRAY* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    VARTYPE typeA = VT_EMPTY;
    VARTYPE typeB = VT_EMPTY;
    if (SafeArrayGetDim(a) != SafeArrayGetDim(b) ||
        SafeArrayGetElemsize(a) != SafeArrayGetElemsize(b) || a->fFeatures != b->fFeatures ||
        SafeArrayGetVartype(a, &typeA) != SafeArrayGetVartype(b, &typeB) || typeA != typeB) {
        return false;
    }
    std::size_t count = 1;
    for (UINT d = 0; d < a->cDims; ++d) {
        if (a->rgsabound[d].cElements != b->rgsabound[d].cElements ||
            a->rgsabound[d].lLbound != b->rgsabound[d].lLbound) {
            return false;
        }
        count *= a->rgsabound[d].cElements;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char* x = static_cast<const char*>(a->pvData) + i * a->cbElements;
        const char* y = static_cast<const char*>(b->pvData) + i * b->cbElements;
        bool equal = false;
        if ((a->fFeatures & FADF_VARIANT) != 0) {
            equal = sameVariant(*reinterpret_cast<const VARIANT*>(x),
                                *reinterpret_cast<const VARIANT*>(y));
        } else if ((a->fFeatures & FADF_BSTR) != 0) {
            equal = sameText(*reinterpret_cast<const BSTR*>(x), *reinterpret_cast<const BSTR*>(y));
        } else {
            equal = std::memcmp(x, y, a->cbElements) == 0; // numbers; objects by pointer
        }
        if (!equal) {
            return false;
        }
    }
    return true;
}

// Two VARIANTs hold the same value: texts and arrays by content, objects by identity.
bool sameVariant(const VARIANT& a, const VARIANT& b) {
    const VARTYPE type = V_VT(&a);
    if (type != V_VT(&b)) {
        return false;
    }
    if ((type & VT_BYREF) != 0) {
        return V_BYREF(&a) == V_BYREF(&b);
    }
    if ((type & VT_ARRAY) != 0) {
        return sameArray(V_ARRAY(&a), V_ARRAY(&b));
    }
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return sameText(V_BSTR(&a), V_BSTR(&b));
    case VT_DECIMAL:
        return std::memcmp(&V_DECIMAL(&a).scale, &V_DECIMAL(&b).scale,
                           sizeof(DECIMAL) - offsetof(DECIMAL, scale)) == 0;
    case VT_I1:
    case VT_UI1:
        return V_UI1(&a) == V_UI1(&b);
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return V_UI2(&a) == V_UI2(&b);
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return V_UI4(&a) == V_UI4(&b);
    default: // eight bytes: 64-bit integers, doubles, dates, currency, object pointers
        return V_UI8(&a) == V_UI8(&b);
    }
}

// How many elements the array that a VARIANT holds or refers to has.
std::size_t elementCount(const VARIANT& value) {
    const VARIANT& target = com::followRef(value);
    SAFEARRAY* array = (V_VT(&target) & VT_BYREF) != 0 ? *V_ARRAYREF(&target) : V_ARRAY(&target);
    return array->rgsabound[0].cElements;
}

void exercise(const VARIANT& value) {
    std::array<unsigned char, sizeof(VARIANT)> before{};
    std::memcpy(before.data(), &value, sizeof(VARIANT));

    // Read, written back and read again: the same value.
    refusedCleanly([&] {
        const host::Variant read = com::fromVariant(value);
        if (read.holds<host::ArrayI4>() && read.as<host::ArrayI4>().size() != elementCount(value)) {
            __builtin_trap(); // an element lost or made up
        }
        com::Value back;
        com::toVariant(read, back.get());
        if (!same(read, com::fromVariant(back.get()))) {
            __builtin_trap();
        }
    });
    // Kept: a plain value as fromVariant reads it, anything else handed back unchanged.
    refusedCleanly([&] {
        const host::Variant kept = com::keepVariant(value);
        com::Value back;
        com::toVariant(kept, back.get());
        const auto* boxed =
            kept.holds<host::Ref<host::Object>>()
                ? dynamic_cast<const com::Boxed*>(kept.as<host::Ref<host::Object>>().get())
                : nullptr;
        if (boxed == nullptr) {
            if (!same(kept, com::fromVariant(value))) {
                __builtin_trap();
            }
            return;
        }
        com::Value original;
        if (FAILED(VariantCopyInd(&original, const_cast<VARIANT*>(&com::followRef(value)))) ||
            !sameVariant(back.get(), original.get())) {
            __builtin_trap();
        }
    });
    // Followed: never to a further VT_BYREF | VT_VARIANT or a null reference.
    refusedCleanly([&] {
        const VARIANT& target = com::followRef(value);
        if (V_VT(&target) == (VT_BYREF | VT_VARIANT) ||
            ((V_VT(&target) & VT_BYREF) != 0 && V_BYREF(&target) == nullptr)) {
            __builtin_trap();
        }
    });

    std::array<unsigned char, sizeof(VARIANT)> after{};
    std::memcpy(after.data(), &value, sizeof(VARIANT));
    if (before != after) {
        __builtin_trap(); // the caller's VARIANT is only read
    }
}

// Values of the host contract to COM and back: texts with lone surrogates, arrays of any length.
void roundTrip(FuzzedDataProvider& in) {
    std::vector<host::Variant> values;
    const std::string bytes = in.ConsumeRandomLengthString(32);
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    values.emplace_back(units);
    host::ArrayI4 numbers;
    while (numbers.size() < 16 && in.remaining_bytes() >= sizeof(std::int32_t)) {
        numbers.push_back(in.ConsumeIntegral<std::int32_t>());
    }
    values.emplace_back(numbers);
    for (const host::Variant& value : values) {
        com::Value out;
        com::toVariant(value, out.get());
        if (!same(value, com::fromVariant(out.get()))) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    {
        Host host(in);
        const int count = in.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < count; ++i) {
            VARIANT value = host.decode(0);
            exercise(value);
            VariantClear(&value);
        }
    }
    roundTrip(in);
    SetErrorInfo(0, nullptr);
    return 0;
}
