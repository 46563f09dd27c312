/*
 * Implements the bare host: one reference-counted IDispatch object class that answers every
 * contract interface, and a single static class factory that CoRegisterClassObject serves under
 * each host class. Each creation and each Invoke raises the file-level counters and, while
 * setHostTrace has attached a trace, notes the call with copies of its arguments. replay later
 * rebuilds every noted call's DISPPARAMS and makes the same Invoke on another object. The trace
 * pointer is shared by every object, so a trace must be detached before it is destroyed.
 */
#include "bench/com/bare_host.h"

#include <oleauto.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "component/com/com_object.h"
#include "component/com/foreign.h"
#include "host/contract_table.h"
#include "host/host.h"

namespace combench {

namespace {

// Not owned here: the trace attached by setHostTrace, or null while none is attached.
HostTrace* trace = nullptr;
// These counters only grow. hostCounts returns a copy, so a caller gets one call's work as the
// difference of two copies.
HostCounts counts;

// The classes the host's library creates.
constexpr std::array kHostClasses{
#define HOST_INTERFACE(Name, Origin, Iid)
#define HOST_CLASS(Name, Origin, Iid, Clsid) host::Name::kClsid,
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};

// The identifiers of every interface of the contract, converted once and kept in a small open
// table by their first field: a host object answers QueryInterface with a comparison or two, as
// a real one offering a few interfaces does, instead of converting and comparing the whole
// contract's list on every call (which cost more than the component's own work).
class ContractIids {
  public:
    // Uses linear probing: each iid starts at its Data1 modulo the slot count and moves on to the
    // next free slot. There are four slots per interface, so a free slot always exists and at
    // least three quarters of the slots stay empty.
    ContractIids() {
        for (const auto& row : host::contract::kInterfaces) {
            const GUID iid = com::toGuid(row.iid);
            std::size_t slot = iid.Data1 % kSlots;
            while (used_[slot]) {
                slot = (slot + 1) % kSlots;
            }
            slots_[slot] = iid;
            used_[slot] = true;
        }
    }
    // Probes from the same start slot until it reaches an empty slot, which always exists, so the
    // loop ends. For example, with 40 slots an iid whose Data1 is 83 starts at slot 3.
    [[nodiscard]] bool has(REFIID iid) const noexcept {
        for (std::size_t slot = iid.Data1 % kSlots; used_[slot]; slot = (slot + 1) % kSlots) {
            if (std::memcmp(&slots_[slot], &iid, sizeof(GUID)) == 0) {
                return true;
            }
        }
        return false;
    }

  private:
    static constexpr std::size_t kSlots = 4 * std::size(host::contract::kInterfaces);
    std::array<GUID, kSlots> slots_{};
    std::array<bool, kSlots> used_{};
};

class BareObject final : public com::RefCounted<BareObject, IDispatch> {
  public:
    // Every interface of the contract, as the host's objects of any class would offer it.
    void* moreInterfaces(REFIID iid) {
        // The table is built once, on the first query. Any contract iid yields the same IDispatch
        // pointer, so one object stands for whichever interface the component asks for.
        static const ContractIids contract;
        return contract.has(iid) ? static_cast<IDispatch*>(this) : nullptr;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT /*index*/, LCID /*lcid*/,
                                          ITypeInfo** info) override {
        *info = nullptr;
        return DISP_E_BADINDEX;
    }
    // Every name gets dispatch id 1, so any member name resolves. A call counts as one look-up
    // however many names it carries.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT count,
                                            LCID /*lcid*/, DISPID* ids) override {
        ++counts.nameLookups;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = 1;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID /*id*/, REFIID /*iid*/, LCID /*lcid*/, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* /*info*/,
                                     UINT* /*argError*/) override {
        // Counting and noting happen before any result is written, so a trace records the call as
        // the caller made it.
        ++counts.invokes;
        if (trace != nullptr) {
            trace->noteInvoke(flags, *params, result != nullptr);
        }
        // A property get that has a result slot answers the object itself with an added reference,
        // which the caller's VariantClear releases. Chains of gets therefore keep landing on bare
        // objects, while every other call leaves the result untouched.
        if (result != nullptr && (flags & DISPATCH_PROPERTYGET) != 0) {
            AddRef();
            V_VT(result) = VT_DISPATCH;
            V_DISPATCH(result) = this;
        }
        return S_OK;
    }
};

class BareFactory final : public com::Static<BareFactory, IClassFactory> {
  public:
    // The creation is counted even if QueryInterface then fails. adopt takes the creation
    // reference and QueryInterface adds the caller's one; when the Ptr goes, the caller's
    // reference is the only one left, or the object is freed on an unknown iid.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        ++counts.creations;
        if (trace != nullptr) {
            trace->noteCreation();
        }
        auto object = com::Ptr<IDispatch>::adopt(newBareObject());
        return object->QueryInterface(iid, out);
    }
    // The factory is a static object living for the whole process, so server locks need no
    // bookkeeping.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL /*lock*/) override { return S_OK; }
};

// This one factory serves every host class, so each class creates the same kind of bare object.
BareFactory factory;

} // namespace

// The copied arguments may own strings or interface references, so each copy is cleared here.
HostTrace::~HostTrace() {
    for (auto& call : calls_) {
        for (auto& v : call.args) {
            VariantClear(&v);
        }
    }
}

void HostTrace::noteInvoke(WORD flags, const DISPPARAMS& params, bool result) {
    HostCall call;
    call.flags = flags;
    call.named = params.cNamedArgs > 0;
    call.result = result;
    // Arguments are kept in DISPPARAMS order, which puts the last argument first.
    for (UINT i = 0; i < params.cArgs; ++i) {
        VARIANT copy;
        VariantInit(&copy);
        // A by-reference argument is kept as the value it refers to.
        VariantCopyInd(&copy, &params.rgvarg[i]);
        call.args.push_back(copy);
        // Records whether the original was by reference, so that replay passes it the same way
        // again.
        call.byRef.push_back((V_VT(&params.rgvarg[i]) & VT_BYREF) != 0);
    }
    calls_.push_back(std::move(call));
}

void HostTrace::noteCreation() {
    HostCall call;
    call.creation = true;
    calls_.push_back(std::move(call));
}

void setHostTrace(HostTrace* t) {
    trace = t;
}

HostCounts hostCounts() {
    return counts;
}

IDispatch* newBareObject() {
    return com::create<BareObject>();
}

// A class whose registration fails is skipped, so the destructor revokes only the cookies that
// were granted.
HostClasses::HostClasses() {
    for (const host::Guid& clsid : kHostClasses) {
        DWORD cookie = 0;
        if (SUCCEEDED(CoRegisterClassObject(com::toGuid(clsid), &factory, CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &cookie))) {
            cookies_.push_back(cookie);
        }
    }
}

HostClasses::~HostClasses() {
    for (DWORD cookie : cookies_) {
        CoRevokeClassObject(cookie);
    }
}

void replay(IDispatch* target, const std::vector<HostCall>& calls) {
    constexpr UINT kMaxArgs = 8;
    DISPID put = DISPID_PROPERTYPUT;
    for (const HostCall& call : calls) {
        VARIANT slots[kMaxArgs];
        VARIANT values[kMaxArgs];
        // At most eight arguments per call are rebuilt, and any further noted arguments are
        // dropped. A creation passes none and is made as a plain DISPATCH_METHOD call.
        const UINT n = call.creation ? 0 : std::min(static_cast<UINT>(call.args.size()), kMaxArgs);
        for (UINT i = 0; i < n; ++i) {
            VariantInit(&slots[i]);
            VariantInit(&values[i]);
            VARIANT noted = call.args[i]; // VariantCopy reads it through a pointer to non-const
            if (call.byRef[i]) {
                VariantCopy(&values[i], &noted);
                // An empty value has no data to point at, so the slot becomes a
                // VT_BYREF|VT_VARIANT reference to the whole VARIANT instead.
                if (V_VT(&values[i]) == VT_EMPTY) {
                    V_VT(&slots[i]) = VT_BYREF | VT_VARIANT;
                    V_VARIANTREF(&slots[i]) = &values[i];
                } else {
                    V_VT(&slots[i]) = static_cast<VARTYPE>(VT_BYREF | V_VT(&values[i]));
                    // The address of V_UI1 is the start of the VARIANT's data union, so it serves
                    // as the by-reference pointer for any value type.
                    V_BYREF(&slots[i]) = &V_UI1(&values[i]);
                }
            } else {
                VariantCopy(&slots[i], &noted);
            }
        }
        // A property put carries its single named argument, DISPID_PROPERTYPUT, as Invoke
        // requires.
        DISPPARAMS params{slots, call.named ? &put : nullptr, n, call.named ? 1U : 0U};
        VARIANT result;
        VariantInit(&result);
        target->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT,
                       call.creation ? DISPATCH_METHOD : call.flags, &params,
                       call.result ? &result : nullptr, nullptr, nullptr);
        VariantClear(&result);
        // Clearing a by-reference slot leaves the value it points at alone, so each value is
        // cleared separately here.
        for (UINT i = 0; i < n; ++i) {
            VariantClear(&slots[i]);
            VariantClear(&values[i]);
        }
    }
}

} // namespace combench
