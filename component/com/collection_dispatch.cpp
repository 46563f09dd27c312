/*
 * Lets automation clients reach a dd::Collection through IDispatch. A single member table,
 * kMembers, drives GetIDsOfNames, Invoke and the type description that collectionTypeInfo builds
 * in memory. Invoke finds the member by DISPID and checks the call kind against the member's
 * access. collect then orders the arguments by parameter position, and call reads them with
 * fromVariant or keepVariant before calling the collection. A failure thrown by the collection
 * reaches the client as DISP_E_EXCEPTION, with an EXCEPINFO holding the automation code and
 * message. newCollectionDispatch makes the wrapper.
 */
#include "component/com/collection_dispatch.h"

#include <oleauto.h>

#include <array>
#include <span>

#include "component/com/automation.h"
#include "component/com/com_object.h"
#include "component/com/dispatch_stub.h"
#include "component/com/foreign.h"

namespace com {

namespace {

constexpr const wchar_t* kSource = L"QMXVRS_V11070702.Collection";
// The type library's target system follows the pointer size of the build: 64-bit builds describe
// SYS_WIN64.
constexpr SYSKIND kSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
// The library that holds the type description; it exists only in memory.
constexpr GUID kDescriptionLibId = {
    0x3B0E86C1, 0x5D2A, 0x4F7E, {0x9A, 0x61, 0x2C, 0x47, 0xD8, 0x1F, 0x03, 0xB5}
};

// These DISPIDs, together with DISPID_VALUE and DISPID_NEWENUM, are the only ids Invoke accepts.
// The DISPID of a named argument is the parameter's position in its list.
constexpr DISPID kAdd = 1;
constexpr DISPID kCount = 2;
constexpr DISPID kRemove = 3;

struct Param {
    const wchar_t* name;
    bool optional;
};
// Must be at least the longest parameter list, the four of Add. Arguments and the arrays in
// describeMembers are sized from it.
constexpr std::size_t kMaxParams = 4;
constexpr Param kIndex[] = {
    {L"Index", false}
};
constexpr Param kAddParams[] = {
    {L"Item",   false},
    {L"Key",    true },
    {L"Before", true },
    {L"After",  true },
};

// One member: how automation reaches it, its result type and its parameters (all Variants).
struct MemberRow {
    // `access` holds DISPATCH_ flags and is ANDed with Invoke's flags. `result` is the return type
    // recorded in the type description.
    const wchar_t* name;
    DISPID id;
    WORD access;
    VARTYPE result;
    std::span<const Param> params;
    WORD flags; // FUNCFLAG_...
};
// Members marked kGet answer both a method call and a property get, so `c.Count` and `c.Count()`
// both reach the count.
constexpr WORD kGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
// _NewEnum is restricted and hidden, so object browsers do not list it. For Each still finds it
// through DISPID_NEWENUM.
constexpr WORD kHidden = FUNCFLAG_FRESTRICTED | FUNCFLAG_FHIDDEN;
constexpr MemberRow kMembers[] = {
    {L"Item",     DISPID_VALUE,   kGet,            VT_VARIANT, kIndex,     0      },
    {L"Add",      kAdd,           DISPATCH_METHOD, VT_VOID,    kAddParams, 0      },
    {L"Count",    kCount,         kGet,            VT_I4,      {},         0      },
    {L"Remove",   kRemove,        DISPATCH_METHOD, VT_VOID,    kIndex,     0      },
    {L"_NewEnum", DISPID_NEWENUM, kGet,            VT_UNKNOWN, {},         kHidden},
};

// Automation names are matched without regard to case.
bool sameName(const wchar_t* a, const wchar_t* b) {
    // Only ASCII letters fold, so "count" matches "Count". The two names are equal only when both
    // end at the same point.
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c; };
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
        if (lower(*a) != lower(*b)) {
            return false;
        }
    }
    return *a == *b;
}

// Linear search of the five rows. An unknown id gives nullptr, which Invoke reports as
// DISP_E_MEMBERNOTFOUND.
const MemberRow* memberWithId(DISPID id) {
    for (const MemberRow& m : kMembers) {
        if (m.id == id) {
            return &m;
        }
    }
    return nullptr;
}

// A VT_ERROR holding DISP_E_PARAMNOTFOUND is how automation callers mark an optional argument they
// left out.
bool leftOut(const VARIANT& v) {
    return V_VT(&v) == VT_ERROR && V_ERROR(&v) == DISP_E_PARAMNOTFOUND;
}

using Arguments = std::array<const VARIANT*, kMaxParams>;

// The arguments of a call by parameter position, positional ones first (rgvarg holds them last
// first), then the named ones; nullptr where an optional parameter was left out.
HRESULT collect(const MemberRow& m, const DISPPARAMS& p, Arguments& out, UINT* argError) {
    // Example for `Add x, Key:="k"`: cArgs 2, cNamedArgs 1, rgvarg[1] is x, rgvarg[0] is "k", and
    // its named DISPID is 1. This gives out[0] = x and out[1] = "k", and the two optional
    // parameters after them stay nullptr.
    out.fill(nullptr);
    if (p.cArgs > m.params.size()) {
        return DISP_E_BADPARAMCOUNT;
    }
    const UINT positional = p.cArgs - p.cNamedArgs;
    for (UINT i = 0; i < positional; ++i) {
        out[i] = &p.rgvarg[p.cArgs - 1 - i];
    }
    for (UINT i = 0; i < p.cNamedArgs; ++i) {
        const DISPID at = p.rgdispidNamedArgs[i];
        // A position that is negative, past the list, or already filled is refused. `argError`
        // then names the offending named argument by its index.
        if (at < 0 || static_cast<UINT>(at) >= m.params.size() ||
            out[static_cast<UINT>(at)] != nullptr) {
            if (argError != nullptr) {
                *argError = i;
            }
            return DISP_E_PARAMNOTFOUND;
        }
        out[static_cast<UINT>(at)] = &p.rgvarg[i];
    }
    // A left-out marker counts as absent. Only after that does a required parameter with no
    // argument fail, so Item, Add and Remove always find a[0] set.
    for (UINT i = 0; i < m.params.size(); ++i) {
        if (out[i] != nullptr && leftOut(*out[i])) {
            out[i] = nullptr;
        }
        if (out[i] == nullptr && !m.params[i].optional) {
            return DISP_E_PARAMNOTOPTIONAL;
        }
    }
    return S_OK;
}

// An absent optional argument becomes an empty host::Variant.
host::Variant valueOr(const VARIANT* v) {
    return v != nullptr ? fromVariant(*v) : host::Variant();
}

// Answers IDispatch, the wrappers' private identifier and the host's Collection interface.
class CollectionDispatch final
    : public RefCounted<CollectionDispatch, Also<NativeWrapper, host::Collection::kIid>> {
  public:
    // wrapperCreated here is paired with wrapperDestroyed in the destructor, so the two calls span
    // the wrapper's whole life.
    explicit CollectionDispatch(host::Ref<dd::Collection> collection)
        : collection_(std::move(collection)) {
        wrapperCreated(this);
    }
    ~CollectionDispatch() override { wrapperDestroyed(this); }
    CollectionDispatch(const CollectionDispatch&) = delete;
    CollectionDispatch& operator=(const CollectionDispatch&) = delete;

    [[nodiscard]] host::Ref<host::Object> native() const override { return collection_; }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 1;
        return S_OK;
    }
    // The description is built on the first request and kept in description_, so later calls on
    // this wrapper reuse it. A build failure returns its HRESULT and leaves the cache empty, so
    // the next call tries again.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID /*lcid*/, ITypeInfo** info) override {
        if (info == nullptr) {
            return E_POINTER;
        }
        *info = nullptr;
        if (index != 0) {
            return DISP_E_BADINDEX;
        }
        if (!description_) {
            const HRESULT hr = collectionTypeInfo(description_.out());
            if (FAILED(hr)) {
                return hr;
            }
        }
        *info = Ptr<ITypeInfo>(description_).detach();
        return S_OK;
    }
    // The first name is a member, the others that member's parameters (named arguments).
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* names, UINT count,
                                            LCID /*lcid*/, DISPID* ids) override {
        // A call without names, without an id array, or with a count of zero returns before any id
        // is written.
        if (names == nullptr || ids == nullptr || count == 0) {
            return E_POINTER;
        }
        const MemberRow* member = nullptr;
        for (const MemberRow& m : kMembers) {
            if (names[0] != nullptr && sameName(m.name, names[0])) {
                member = &m;
            }
        }
        HRESULT hr = S_OK;
        // Every name gets an id, unknown ones DISPID_UNKNOWN. The call returns DISP_E_UNKNOWNNAME
        // if any name was unknown, with the known ids still filled in.
        ids[0] = member != nullptr ? member->id : DISPID_UNKNOWN;
        for (UINT i = 1; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (UINT p = 0; member != nullptr && p < member->params.size(); ++p) {
                if (names[i] != nullptr && sameName(member->params[p].name, names[i])) {
                    ids[i] = static_cast<DISPID>(p);
                }
            }
        }
        for (UINT i = 0; i < count; ++i) {
            if (ids[i] == DISPID_UNKNOWN) {
                hr = DISP_E_UNKNOWNNAME;
            }
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID /*iid*/, LCID /*lcid*/, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* argError) override {
        // These checks come before `result` is touched. A malformed DISPPARAMS, or more named
        // arguments than arguments, never reaches collect.
        if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr) ||
            (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr) ||
            params->cNamedArgs > params->cArgs) {
            return E_POINTER;
        }
        // The result is initialised first, so every failure below leaves the caller an empty
        // VARIANT.
        if (result != nullptr) {
            VariantInit(result);
        }
        const MemberRow* member = memberWithId(id);
        // The call kind must share a flag with the member's access: a DISPATCH_PROPERTYPUT on Item
        // shares none and is refused.
        if (member == nullptr || (member->access & flags) == 0) {
            return DISP_E_MEMBERNOTFOUND;
        }
        Arguments a{};
        const HRESULT hr = collect(*member, *params, a, argError);
        if (FAILED(hr)) {
            return hr;
        }
        try {
            call(id, a, result);
            return S_OK;
        } catch (const host::Error& error) {
            // Failures go out as DISP_E_EXCEPTION, so the automation code travels in EXCEPINFO's
            // scode and not as Invoke's own result.
            return raise(info, automationCode(error), error.message());
        } catch (const std::bad_alloc&) {
            return raise(info, runTimeError(host::RunTimeError::OutOfMemory), u"Out of memory");
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

  private:
    void call(DISPID id, const Arguments& a, VARIANT* result) {
        dd::Collection& c = *collection_;
        switch (id) {
        case DISPID_VALUE: {
            // Read with fromVariant, so an index is a plain key or number. Item's answer is
            // written only when the caller asked for a result.
            const host::Variant item = c.Item(fromVariant(*a[0]));
            if (result != nullptr) {
                toVariant(item, *result);
            }
            return;
        }
        case kAdd:
            // The item is read with keepVariant, so an object, date or array added here comes back
            // from Item unchanged. Key, Before and After are plain values, empty where they were
            // left out.
            c.Add(keepVariant(*a[0]), valueOr(a[1]), valueOr(a[2]), valueOr(a[3]));
            return;
        case kCount:
            if (result != nullptr) {
                V_VT(result) = VT_I4;
                V_I4(result) = c.get_Count();
            }
            return;
        case kRemove:
            c.Remove(fromVariant(*a[0]));
            return;
        case DISPID_NEWENUM:
            if (result != nullptr) {
                // The enumerator is made from the collection's elements as Enumerate returns them
                // at this moment.
                V_UNKNOWN(result) = newEnumerator(c.Enumerate());
                V_VT(result) = VT_UNKNOWN;
            }
            return;
        default:
            return;
        }
    }

    // An exception for the caller, with the code, this object's source and the description.
    // No C++ allocation: the strings come from the system allocator.
    static HRESULT raise(EXCEPINFO* info, HRESULT code, const std::u16string& text) noexcept {
        // The strings come from SysAllocString, and EXCEPINFO is zeroed first, so unused fields
        // such as the help file stay empty.
        if (info != nullptr) {
            *info = EXCEPINFO{};
            info->bstrSource = SysAllocString(kSource);
            info->bstrDescription = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                                      static_cast<UINT>(text.size()));
            info->scode = code;
        }
        return DISP_E_EXCEPTION;
    }

    host::Ref<dd::Collection> collection_;
    Ptr<ITypeInfo> description_;
};

} // namespace

IDispatch* newCollectionDispatch(host::Ref<dd::Collection> collection) {
    return create<CollectionDispatch>(std::move(collection));
}

namespace {

// The members of kMembers added to `type`, each with its parameter names.
HRESULT describeMembers(ICreateTypeInfo* type) {
    // `index` counts the rows in table order, so the position of each function in the description
    // matches kMembers.
    UINT index = 0;
    for (const MemberRow& m : kMembers) {
        std::array<ELEMDESC, kMaxParams> params{};
        // names[0] is the member's name and the parameter names follow it. That is why the count
        // passed to SetFuncAndParamNames is the number of parameters plus one.
        std::array<LPOLESTR, kMaxParams + 1> names{const_cast<LPOLESTR>(m.name)};
        for (UINT p = 0; p < m.params.size(); ++p) {
            params[p].tdesc.vt = VT_VARIANT;
            // Every parameter is an input Variant. Optional ones add PARAMFLAG_FOPT, which matches
            // what collect accepts as left out.
            params[p].paramdesc.wParamFlags =
                static_cast<USHORT>(PARAMFLAG_FIN | (m.params[p].optional ? PARAMFLAG_FOPT : 0));
            names[p + 1] = const_cast<LPOLESTR>(m.params[p].name);
        }
        FUNCDESC f{};
        f.memid = m.id;
        f.funckind = FUNC_DISPATCH;
        f.invkind = INVOKE_FUNC;
        f.callconv = CC_STDCALL;
        f.cParams = static_cast<SHORT>(m.params.size());
        // A member without parameters, such as Count, passes no parameter array.
        f.lprgelemdescParam = m.params.size() > 0 ? params.data() : nullptr;
        f.elemdescFunc.tdesc.vt = m.result;
        f.wFuncFlags = m.flags;
        HRESULT hr = type->AddFuncDesc(index, &f);
        if (SUCCEEDED(hr)) {
            hr = type->SetFuncAndParamNames(index, names.data(),
                                            static_cast<UINT>(m.params.size() + 1));
        }
        if (FAILED(hr)) {
            return hr;
        }
        ++index;
    }
    return S_OK;
}

} // namespace

// A dispatch interface named "Collection" with the members of kMembers, in a type library that
// lives only in memory.
HRESULT collectionTypeInfo(ITypeInfo** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    // Each step runs only if every earlier one succeeded, and the first failure is the HRESULT
    // returned. IDispatch's own description comes from stdole2.tlb so that it can be named as the
    // base interface.
    Ptr<ITypeLib> stdole;
    HRESULT hr = LoadTypeLib(L"stdole2.tlb", stdole.out());
    Ptr<ITypeInfo> dispatch;
    if (SUCCEEDED(hr)) {
        hr = stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.out());
    }
    Ptr<ICreateTypeLib2> lib;
    if (SUCCEEDED(hr)) {
        hr = CreateTypeLib2(kSysKind, const_cast<LPOLESTR>(L"QMXVRS_V11070702.Collection.tlb"),
                            lib.out());
    }
    if (SUCCEEDED(hr)) {
        hr = lib->SetGuid(kDescriptionLibId);
    }
    if (SUCCEEDED(hr)) {
        hr = lib->SetName(const_cast<LPOLESTR>(L"QMXVRS_V11070702"));
    }
    Ptr<ICreateTypeInfo> type;
    if (SUCCEEDED(hr)) {
        hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"Collection"), TKIND_DISPATCH, type.out());
    }
    if (SUCCEEDED(hr)) {
        // The interface's GUID is host::Collection::kIid, the same identifier the wrapper answers
        // to.
        hr = type->SetGuid(toGuid(host::Collection::kIid));
    }
    if (SUCCEEDED(hr)) {
        hr = type->SetTypeFlags(TYPEFLAG_FDISPATCHABLE);
    }
    HREFTYPE base = 0;
    if (SUCCEEDED(hr)) {
        hr = type->AddRefTypeInfo(dispatch.get(), &base);
    }
    if (SUCCEEDED(hr)) {
        hr = type->AddImplType(0, base);
    }
    if (SUCCEEDED(hr)) {
        hr = describeMembers(type.get());
    }
    if (SUCCEEDED(hr)) {
        // LayOut completes the description. The ITypeInfo queried after it is what GetTypeInfo
        // caches and hands out.
        hr = type->LayOut();
    }
    if (SUCCEEDED(hr)) {
        hr = type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(out));
    }
    return hr;
}

} // namespace com
