// IDispatch for the component's two classes, answered from the host's registered type library:
// names and dispatch ids come from the host's declaration of the interface, and Invoke calls
// the interface's own vtable through ITypeInfo. Also ISupportErrorInfo, so that clients read the
// error information a failing member leaves.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include "component/com/com_object.h"

namespace com {

// The type description of `iid` from the registered library `libid` 1.0 (AddRef'd). It is
// loaded on first use and kept until the module may unload: a failure to load it is not kept,
// so a library registered later is found.
HRESULT hostTypeInfo(REFGUID libid, REFIID iid, ITypeInfo** out);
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
        Ptr<ITypeInfo> info;
        const HRESULT hr = hostTypeInfo(Lib, __uuidof(Interface), info.out());
        return FAILED(hr) ? hr : DispGetIDsOfNames(info.get(), names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID /*iid*/, LCID /*lcid*/, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                     UINT* argError) override {
        Ptr<ITypeInfo> info;
        const HRESULT hr = hostTypeInfo(Lib, __uuidof(Interface), info.out());
        return FAILED(hr) ? hr
                          : DispInvoke(static_cast<Interface*>(this), info.get(), id, flags, params,
                                       result, excepInfo, argError);
    }
};

} // namespace com
