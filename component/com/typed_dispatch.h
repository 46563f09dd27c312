// IDispatch for the component's two classes, answered from the host's registered type library:
// names and dispatch ids come from the host's declaration of the interface, and Invoke calls
// the interface's own vtable through ITypeInfo. Also ISupportErrorInfo, so that clients read the
// error information a failing member leaves.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include "component/com/com_object.h"

namespace com {

// The type description of `iid` from the registered library `libid` 1.0.
HRESULT hostTypeInfo(REFGUID libid, REFIID iid, ITypeInfo** out);

template <class Derived, class Interface>
class TypedDispatch : public Object<Derived, Interface, ISupportErrorInfo> {
  public:
    TypedDispatch(const GUID& libid, const IID& hostIid, const IID& defaultIid)
        : libid_(libid), hostIid_(hostIid), defaultIid_(defaultIid) {}

    // IUnknown, IDispatch, the default interface and the host interface share one vtable: the
    // default interface adds nothing to IDispatch.
    void* interfaceFor(REFIID iid) {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == hostIid_ || iid == defaultIid_) {
            return static_cast<Interface*>(this);
        }
        if (iid == IID_ISupportErrorInfo) {
            return static_cast<ISupportErrorInfo*>(this);
        }
        return nullptr;
    }

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        return iid == hostIid_ || iid == defaultIid_ ? S_OK : S_FALSE;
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
        return index == 0 ? hostTypeInfo(libid_, hostIid_, info) : DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* names, UINT count,
                                            LCID /*lcid*/, DISPID* ids) override {
        Ptr<ITypeInfo> info;
        const HRESULT hr = hostTypeInfo(libid_, hostIid_, info.out());
        return FAILED(hr) ? hr : DispGetIDsOfNames(info.get(), names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID /*iid*/, LCID /*lcid*/, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                     UINT* argError) override {
        Ptr<ITypeInfo> info;
        const HRESULT hr = hostTypeInfo(libid_, hostIid_, info.out());
        return FAILED(hr) ? hr
                          : DispInvoke(static_cast<Interface*>(this), info.get(), id, flags, params,
                                       result, excepInfo, argError);
    }

  private:
    const GUID& libid_;
    const IID& hostIid_;
    const IID& defaultIid_;
};

} // namespace com
