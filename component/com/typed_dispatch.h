// IDispatch for the component's two classes, answered from the host's registered type library:
// names and dispatch ids come from the host's declaration of the interface, and Invoke calls
// the interface's own vtable through ITypeInfo. Also ISupportErrorInfo, so that clients read the
// error information a failing member leaves.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "component/com/com_object.h"

namespace com {

// The type description of `iid` from the registered library `libid` 1.0 (AddRef'd). It is
// loaded on first use and kept until the module may unload: a failure to load it is not kept,
// so a library registered later is found.
HRESULT hostTypeInfo(REFGUID libid, REFIID iid, ITypeInfo** out);
// Whether the type description of `iid` can be had (kept, or loaded now and kept): a call that
// does not need it fails as the calls that do would.
HRESULT hostTypeInfoReady(REFGUID libid, REFIID iid) noexcept;
// Lets go of the kept type descriptions; called when DllCanUnloadNow allows unloading, when no
// object of the module is left to use them.
void releaseHostTypeInfos() noexcept;

// Implements the host's `Interface` (declared in library `Lib`), answered also under the class's
// default interface `DefaultIid`: IUnknown, IDispatch, the default interface and the host
// interface share one vtable, since the default interface adds nothing to IDispatch.
template <class Derived, class Interface, const GUID& Lib, const GUID& DefaultIid>
class TypedDispatch : public RefCounted<Derived, Also<Interface, DefaultIid>, ISupportErrorInfo> {
  public:
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        return iid == __uuidof(Interface) || iid == DefaultIid ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID /*lcid*/, ITypeInfo** info) override {
        if (info == nullptr) {
            return E_POINTER;
        }
        *info = nullptr;
        return index == 0 ? hostTypeInfo(Lib, __uuidof(Interface), info) : DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* names, UINT count,
                                            LCID /*lcid*/, DISPID* ids) override {
        const bool one = count == 1 && names != nullptr && names[0] != nullptr && ids != nullptr;
        if (one) {
            const std::wstring_view name(names[0]);
            for (const auto& [known, id] : knownNames_) {
                if (known == name) {
                    ids[0] = id;
                    return S_OK;
                }
            }
        }
        Ptr<ITypeInfo> info;
        HRESULT hr = hostTypeInfo(Lib, __uuidof(Interface), info.out());
        if (SUCCEEDED(hr)) {
            hr = DispGetIDsOfNames(info.get(), names, count, ids);
        }
        if (hr == S_OK && one && knownNames_.size() < kKnownNames) {
            try {
                knownNames_.emplace_back(names[0], ids[0]);
            } catch (...) { // not kept: the next call looks the name up again
            }
        }
        return hr;
    }
    // A class that dispatches some calls itself (`callsDirectly` says which, `invokeDirectly`
    // makes them) leaves only the others to DispInvoke; see direct_invoke.h.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID /*iid*/, LCID /*lcid*/, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                     UINT* argError) override {
        if constexpr (requires(Derived & d, const DISPPARAMS& p) {
                          d.callsDirectly(id, flags, p);
                      }) {
            auto& self = *static_cast<Derived*>(this);
            if (params != nullptr && self.callsDirectly(id, flags, *params)) {
                const HRESULT ready = typeInfoReady();
                return FAILED(ready) ? ready : self.invokeDirectly(id, *params, result, excepInfo);
            }
        }
        Ptr<ITypeInfo> info;
        const HRESULT hr = hostTypeInfo(Lib, __uuidof(Interface), info.out());
        return FAILED(hr) ? hr
                          : DispInvoke(static_cast<Interface*>(this), info.get(), id, flags, params,
                                       result, excepInfo, argError);
    }

  private:
    // Whether the type description can be had, asked of the module's kept ones until it could:
    // they are let go only when no object of the module is left, so once this object has seen
    // it, it stays there for the object's life, and later calls skip the kept list's lock.
    HRESULT typeInfoReady() noexcept {
        if (typeInfoSeen_.load(std::memory_order_relaxed)) {
            return S_OK;
        }
        const HRESULT hr = hostTypeInfoReady(Lib, __uuidof(Interface));
        if (SUCCEEDED(hr)) {
            typeInfoSeen_.store(true, std::memory_order_relaxed);
        }
        return hr;
    }
    std::atomic<bool> typeInfoSeen_{false};

    // Member names found before, as the caller spelled them, with their dispatch ids: a
    // late-bound client that calls by name asks for the id before every call, and the type
    // description's look-up costs more than the member itself. Only names found are kept, at
    // most as many as a client could sensibly spell.
    static constexpr std::size_t kKnownNames = 64;
    std::vector<std::pair<std::wstring, DISPID>> knownNames_;
};

} // namespace com
