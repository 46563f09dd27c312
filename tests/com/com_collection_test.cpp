// The component's collection through IDispatch, as a client of the host's automation language
// uses it: Item as the default member, named arguments, values kept as they came, a type
// description named "Collection", and failures with the language's error numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_session.h"
#include "component/com/automation.h"
#include "component/com/foreign.h"
#include "component/com/identifiers.h"
#include "host/run_time_errors.h"
#include "host_types.h"

namespace comtest {
namespace {

using host::runTimeError;
using host::RunTimeError;

// Asks a fresh data model for its collection through GetCompilerAttrs. A failing call is recorded
// by EXPECT_EQ, but the pointer is returned anyway and may be empty, which the first test catches
// with ASSERT_TRUE.
com::Ptr<IDispatch> newCollection() {
    auto model = create<IDDDataModel>(com::kClsidDataModel, com::kIidDataModel);
    com::Ptr<IDispatch> c;
    EXPECT_EQ(model->GetCompilerAttrs(c.out()), S_OK);
    return c;
}

// The VARIANT owns a newly allocated BSTR. Whoever holds it must VariantClear it; invoke does this
// for every argument it is given.
VARIANT text(const wchar_t* value) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(value);
    return v;
}
// A plain Long needs no clearing, so it can be mixed freely with text arguments.
VARIANT number(LONG value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// A late-bound call by name; named arguments follow the positional ones in `args`.
struct Call {
    HRESULT hr;
    com::Value result;
    // Value-initialised, so bstrSource and bstrDescription stay null unless the callee fills them.
    // Tests that expect DISP_E_EXCEPTION free both strings themselves.
    EXCEPINFO info{};
};
// Takes ownership of `args` and clears them after the call. Names go to GetIDsOfNames as member
// first, then the named parameters, so ids[0] is the member's DISPID and the rest are the named
// arguments' DISPIDs in the same order.
Call invoke(IDispatch* d, const wchar_t* member, WORD flags, std::vector<VARIANT> args,
            std::vector<const wchar_t*> named = {}) {
    // GetIDsOfNames takes non-const name pointers, so the literals are cast.
    std::vector<LPOLESTR> names{const_cast<LPOLESTR>(member)};
    for (const wchar_t* n : named) {
        names.push_back(const_cast<LPOLESTR>(n));
    }
    // One DISPID slot per name, filled in name order.
    std::vector<DISPID> ids(names.size());
    EXPECT_EQ(
        d->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data()),
        S_OK)
        << "names of " << std::string(member, member + wcslen(member));
    // rgvarg: named arguments first (in the order of their ids), then positional ones last first.
    const std::size_t positional = args.size() - named.size();
    std::vector<VARIANT> rg;
    // Named values go first, in the order of their ids: for the example above, rg starts [KA, 1],
    // matching the ids of key and Before.
    for (std::size_t i = positional; i < args.size(); ++i) {
        rg.push_back(args[i]);
    }
    // Counts down from positional-1 to 0, giving the reversed order IDispatch expects. Add with
    // {b, KB} gives rg = [KB, b].
    for (std::size_t i = positional; i-- > 0;) {
        rg.push_back(args[i]);
    }
    // Drops ids[0], which is the member itself and not a parameter.
    std::vector<DISPID> namedIds(ids.begin() + 1, ids.end());
    // With no named arguments the pointer is null, not a pointer into an empty vector.
    DISPPARAMS params{rg.data(), namedIds.empty() ? nullptr : namedIds.data(),
                      static_cast<UINT>(rg.size()), static_cast<UINT>(namedIds.size())};
    Call out;
    out.hr = d->Invoke(ids[0], IID_NULL, 0, flags, &params, &out.result, &out.info, nullptr);
    // rg holds shallow copies that share the BSTRs, so only `args` is cleared, freeing each string
    // once.
    for (VARIANT& a : args) {
        VariantClear(&a);
    }
    return out;
}

std::wstring textOf(Call& call) {
    com::Value s;
    VariantChangeType(&s, &call.result, 0, VT_BSTR);
    return V_VT(&s) == VT_BSTR ? V_BSTR(&s) : L"<none>";
}

TEST(ComCollection, ItemIsTheDefaultMemberAndAddTakesNamedArguments) {
    auto c = newCollection();
    ASSERT_TRUE(c);
    // Both flags together, as the language sends for a call that may be a property read.
    constexpr WORD get = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    EXPECT_EQ(invoke(c.get(), L"Add", DISPATCH_METHOD, {text(L"b"), text(L"KB")}).hr, S_OK);
    // Lower-case "add" shows member names match case-insensitively. Before 1 puts "a" first, under
    // key KA.
    EXPECT_EQ(invoke(c.get(), L"add", DISPATCH_METHOD, {text(L"a"), text(L"KA"), number(1)},
                     {L"key", L"Before"})
                  .hr,
              S_OK);
    // After KA puts "c" right behind "a", so the order becomes a, c, b.
    EXPECT_EQ(invoke(c.get(), L"Add", DISPATCH_METHOD, {text(L"c"), text(L"KA")}, {L"After"}).hr,
              S_OK);
    // The default member, as c("kb") reaches it.
    DISPPARAMS one{nullptr, nullptr, 1, 0};
    // Stored as "KB" but looked up as "kb": keys match case-insensitively.
    VARIANT key = text(L"kb");
    one.rgvarg = &key;
    com::Value byDefault;
    EXPECT_EQ(c->Invoke(DISPID_VALUE, IID_NULL, 0, get, &one, &byDefault, nullptr, nullptr), S_OK);
    VariantClear(&key);
    EXPECT_EQ(std::wstring(V_BSTR(&byDefault)), L"b");
    std::wstring order;
    for (LONG i = 1; i <= 3; ++i) {
        Call item = invoke(c.get(), L"Item", get, {number(i)});
        order += textOf(item);
    }
    EXPECT_EQ(order, L"acb");
    // Removing "ka" drops "a", leaving two items.
    EXPECT_EQ(invoke(c.get(), L"Remove", DISPATCH_METHOD, {text(L"ka")}).hr, S_OK);
    Call count = invoke(c.get(), L"Count", get, {});
    EXPECT_EQ(V_I4(&count.result), 2);
    // A required argument left out, and one too many.
    EXPECT_EQ(invoke(c.get(), L"Item", get, {}).hr, DISP_E_PARAMNOTOPTIONAL);
    // Remove takes one argument, so two is a count error rather than a missing one.
    EXPECT_EQ(invoke(c.get(), L"Remove", DISPATCH_METHOD, {number(1), number(2)}).hr,
              DISP_E_BADPARAMCOUNT);
}

TEST(ComCollection, KeepsValuesOfEveryAutomationTypeAsTheyCame) {
    auto c = newCollection();
    VARIANT date;
    V_VT(&date) = VT_DATE;
    // The fractional part carries the time of day; the exact comparison later shows none of it was
    // lost.
    V_DATE(&date) = 46000.75; // a day and a time
    // Two elements with lower bound 1, so the valid indices are 1 and 2 and `at` names the second.
    SAFEARRAYBOUND bound{2, 1};
    VARIANT array;
    V_VT(&array) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&array) = SafeArrayCreate(VT_VARIANT, 1, &bound);
    LONG at = 2;
    VARIANT element = text(L"second");
    SafeArrayPutElement(V_ARRAY(&array), &at, &element);
    // SafeArrayPutElement stores its own copy, so the local text can be freed.
    VariantClear(&element);
    VARIANT currency;
    V_VT(&currency) = VT_CY;
    // Currency is a 64-bit integer scaled by 10000, so this is 12345.6789.
    V_CY(&currency).int64 = 123456789;
    auto self = newCollection(); // an object comes back as itself
    VARIANT object;
    V_VT(&object) = VT_DISPATCH;
    V_DISPATCH(&object) = self.get();
    // The extra reference belongs to `values` and is released by the VariantClear loop at the end.
    self->AddRef();

    VARIANT values[] = {date, array, currency, object};
    for (VARIANT& v : values) {
        VARIANT copy;
        VariantInit(&copy);
        // A deep copy, because invoke clears what it is given while `values` must survive for the
        // comparisons.
        VariantCopy(&copy, &v);
        ASSERT_EQ(invoke(c.get(), L"Add", DISPATCH_METHOD, {copy}).hr, S_OK);
    }
    for (LONG i = 1; i <= 4; ++i) {
        Call back = invoke(c.get(), L"Item", DISPATCH_METHOD, {number(i)});
        ASSERT_EQ(back.hr, S_OK) << i;
        EXPECT_EQ(V_VT(&back.result), V_VT(&values[i - 1])) << i;
    }
    Call dateBack = invoke(c.get(), L"Item", DISPATCH_METHOD, {number(1)});
    EXPECT_EQ(V_DATE(&dateBack.result), 46000.75);
    Call currencyBack = invoke(c.get(), L"Item", DISPATCH_METHOD, {number(3)});
    EXPECT_EQ(V_CY(&currencyBack.result).int64, 123456789);
    Call arrayBack = invoke(c.get(), L"Item", DISPATCH_METHOD, {number(2)});
    LONG low = 0;
    SafeArrayGetLBound(V_ARRAY(&arrayBack.result), 1, &low);
    EXPECT_EQ(low, 1) << "the array keeps its bounds";
    com::Value second;
    // Index 2 only reaches "second" if the lower bound of 1 came back intact.
    SafeArrayGetElement(V_ARRAY(&arrayBack.result), &at, &second);
    EXPECT_EQ(std::wstring(V_BSTR(&second)), L"second");
    Call objectBack = invoke(c.get(), L"Item", DISPATCH_METHOD, {number(4)});
    // The same pointer, not a new wrapper.
    EXPECT_EQ(V_DISPATCH(&objectBack.result), self.get());
    // Clearing a shallow copy still frees the array and BSTRs and releases the object reference
    // that `values` owns.
    for (VARIANT v : values) {
        VariantClear(&v);
    }
}

TEST(ComCollection, DescribesItselfAsCollection) {
    auto c = newCollection();
    UINT count = 0;
    EXPECT_EQ(c->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1U);
    com::Ptr<ITypeInfo> info;
    ASSERT_EQ(c->GetTypeInfo(0, 0, info.out()), S_OK);
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the documentation of the type itself, not of a member.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::wstring(name), L"Collection"); // what TypeName shows
    SysFreeString(name);
    // Each member under the id the object answers, the enumerator hidden.
    const struct {
        const wchar_t* member;
        DISPID id;
        UINT params;
        bool hidden;
    } members[] = {
        {L"Item",     DISPID_VALUE,   1, false},
        {L"Add",      1,              4, false},
        {L"Count",    2,              0, false},
        {L"Remove",   3,              1, false},
        {L"_NewEnum", DISPID_NEWENUM, 0, true },
    };
    for (const auto& m : members) {
        auto* n = const_cast<LPOLESTR>(m.member);
        DISPID described = 0;
        // The type description and the live object must give the same DISPID for each name.
        EXPECT_EQ(info->GetIDsOfNames(&n, 1, &described), S_OK);
        EXPECT_EQ(described, m.id);
        DISPID answered = 0;
        EXPECT_EQ(c->GetIDsOfNames(IID_NULL, &n, 1, 0, &answered), S_OK);
        EXPECT_EQ(answered, m.id);
        BSTR names[5] = {};
        UINT found = 0;
        // GetNames returns the member name plus one name per parameter. Add fills all five slots.
        EXPECT_EQ(info->GetNames(m.id, names, 5, &found), S_OK);
        EXPECT_EQ(found, m.params + 1);
        // Unfilled slots stay null, and SysFreeString ignores null.
        for (BSTR b : names) {
            SysFreeString(b);
        }
    }
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    // Only the enumerator may carry the hidden flag; every other function must be visible.
    for (WORD i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        info->GetFuncDesc(i, &f);
        EXPECT_EQ((f->wFuncFlags & FUNCFLAG_FHIDDEN) != 0, f->memid == DISPID_NEWENUM) << f->memid;
        info->ReleaseFuncDesc(f);
    }
    info->ReleaseTypeAttr(attr);
}

TEST(ComCollection, FailuresCarryTheLanguagesErrorNumbers) {
    auto c = newCollection();
    // One item under key "k". The cases rely on it: index 2 is past the end, and "K" collides
    // because keys ignore case.
    ASSERT_EQ(invoke(c.get(), L"Add", DISPATCH_METHOD, {number(1), text(L"k")}).hr, S_OK);
    const struct {
        const char* what;
        const wchar_t* member;
        std::vector<VARIANT> args;
        RunTimeError expected;
    } cases[] = {
        {"Item past the end",       L"Item",   {number(2)},             RunTimeError::SubscriptOutOfRange },
        {"Item of a missing key",   L"Item",   {text(L"x")},            RunTimeError::InvalidProcedureCall},
        {"Add under a used key",
         L"Add",                               {number(2), text(L"K")},
         RunTimeError::KeyAlreadyAssociated                                                               },
        {"Add under a number",      L"Add",    {number(2), number(3)},  RunTimeError::TypeMismatch        },
        {"Remove of a missing key", L"Remove", {text(L"x")},            RunTimeError::InvalidProcedureCall},
    };
    for (const auto& k : cases) {
        Call call = invoke(c.get(), k.member, DISPATCH_METHOD, k.args);
        // DISP_E_EXCEPTION means the details are in EXCEPINFO, checked next.
        EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << k.what;
        EXPECT_EQ(call.info.scode, runTimeError(k.expected)) << k.what;
        EXPECT_EQ(std::wstring(call.info.bstrSource), L"QMXVRS_V11070702.Collection") << k.what;
        EXPECT_GT(SysStringLen(call.info.bstrDescription), 0U) << k.what;
        SysFreeString(call.info.bstrSource);
        SysFreeString(call.info.bstrDescription);
    }
    // None of the failed calls changed the collection.
    Call count = invoke(c.get(), L"Count", DISPATCH_PROPERTYGET, {});
    EXPECT_EQ(V_I4(&count.result), 1);
}

// A method body run through the DLL publishes its locals to the host in the same collection:
// the host reads them by key through the default member, as Locals("rc") does.
TEST(ComCollection, PublishedLocalsAreReadByKeyThroughTheDefaultMember) {
    substitute::Host host;
    host.load();
    host.computeAll();
    // 0.25 is the script answer that later reads back as the local FVAL.
    host.setValue(u"zero_correction", 0.5F);
    host.script().answers = {0.25};
    HostBinding binding(host);
    auto model = create<IDDDataModel>(com::kClsidDataModel, com::kIidDataModel);
    auto kernel = toCom(host.kernel());
    auto cm = toCom(host.componentModel());
    auto obj = toCom(host.item(host::kMethodKind, u"automatic_zero_correction"));
    BSTR name = SysAllocString(L"automatic_zero_correction");
    // ExecuteMethodBody takes the object by pointer to pointer, so a named local is needed for its
    // address.
    IDispatch* objArg = obj.get();
    VARIANT_BOOL inAbort = VARIANT_FALSE;
    ASSERT_EQ(model->ExecuteMethodBody(static_cast<Kernel*>(kernel.get()),
                                       static_cast<ComponentModel*>(cm.get()), &name, &objArg,
                                       &inAbort),
              S_OK);
    SysFreeString(name);
    // A null result means the locals did not reach the host as a COM object.
    auto* received = dynamic_cast<com::Foreign*>(host.methodLog().lastLocals.get());
    ASSERT_NE(received, nullptr) << "the host received the locals through COM";
    IDispatch* locals = received->dispatch();

    constexpr WORD get = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    // Mirrors invoke but skips the name lookup: DISPID_VALUE with one positional key, as
    // Locals("rc") sends it.
    const auto byKey = [&](const wchar_t* key) {
        VARIANT arg = text(key);
        DISPPARAMS one{&arg, nullptr, 1, 0};
        Call call;
        call.hr =
            locals->Invoke(DISPID_VALUE, IID_NULL, 0, get, &one, &call.result, &call.info, nullptr);
        VariantClear(&arg);
        return call;
    };
    Call fval = byKey(L"FVAL");
    ASSERT_EQ(fval.hr, S_OK);
    // A Single stays VT_R4 and is not widened to Double.
    EXPECT_EQ(V_VT(&fval.result), VT_R4);
    EXPECT_EQ(V_R4(&fval.result), 0.25F);
    Call slen = byKey(L"slen1");
    EXPECT_EQ(V_I4(&slen.result), 60);
    Call status = byKey(L"status");
    EXPECT_EQ(V_VT(&status.result), VT_DISPATCH);
    Call missing = byKey(L"no_such_local");
    EXPECT_EQ(missing.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(missing.info.scode, runTimeError(RunTimeError::InvalidProcedureCall));
    SysFreeString(missing.info.bstrSource);
    SysFreeString(missing.info.bstrDescription);
    com::Ptr<ITypeInfo> info;
    // Published locals expose the same type description as a collection made directly.
    ASSERT_EQ(locals->GetTypeInfo(0, 0, info.out()), S_OK);
    BSTR typeName = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::wstring(typeName), L"Collection");
    SysFreeString(typeName);
}

} // namespace
} // namespace comtest
