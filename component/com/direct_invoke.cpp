/*
 * Checks whether a dispatch call matches a member's declared parameters exactly, then supports
 * making it directly. The flow is matches() first, then Objects::query() to get each object
 * argument's declared interface, then the member call, then giveResult() or raised() to report the
 * outcome as DispInvoke would.
 */
#include "component/com/direct_invoke.h"

#include "component/com/com_object.h"

namespace com::direct {

namespace {

bool matches(const VARIANT& v, const Param& declared) noexcept {
    switch (declared.kind) {
    case Kind::Object:
        return V_VT(&v) == VT_DISPATCH;
    case Kind::TextRef:
        return V_VT(&v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(&v) != nullptr;
    case Kind::ObjectRef:
        return V_VT(&v) == (VT_DISPATCH | VT_BYREF) && V_DISPATCHREF(&v) != nullptr;
    case Kind::BoolRef:
        return V_VT(&v) == (VT_BOOL | VT_BYREF) && V_BOOLREF(&v) != nullptr;
    }
    return false;
}

} // namespace

bool matches(WORD flags, const DISPPARAMS& call, std::span<const Param> declared) noexcept {
    if ((flags & DISPATCH_METHOD) == 0 || call.cNamedArgs != 0 || call.cArgs != declared.size() ||
        (call.cArgs > 0 && call.rgvarg == nullptr)) {
        return false;
    }
    for (UINT i = 0; i < call.cArgs; ++i) {
        // Declared order is the reverse of rgvarg: with three arguments, declared[0] is checked
        // against rgvarg[2].
        if (!matches(call.rgvarg[call.cArgs - 1 - i], declared[i])) {
            return false;
        }
    }
    return true;
}

// Releases only the interfaces query() obtained, including those obtained before a failing
// QueryInterface.
Objects::~Objects() {
    for (std::size_t k = 0; k < count_; ++k) {
        if (objects_[k] != nullptr) {
            static_cast<IUnknown*>(objects_[k])->Release();
        }
    }
}

// Requires that matches() has already accepted the call, since V_DISPATCH is read without checking
// the type.
HRESULT Objects::query(DISPPARAMS& call, std::span<const Param> declared) noexcept {
    for (UINT i = 0; i < declared.size() && count_ < objects_.size(); ++i) {
        if (declared[i].kind != Kind::Object) {
            continue;
        }
        IDispatch* passed = V_DISPATCH(&arg(call, i));
        // A slot is used even for Nothing, so at(k) is the kth Object parameter in declared order.
        void*& object = objects_[count_++];
        if (passed != nullptr) {
            const HRESULT hr = passed->QueryInterface(*declared[i].iid, &object);
            if (FAILED(hr)) {
                object = nullptr;
                return hr;
            }
        }
    }
    return S_OK;
}

void giveResult(VARIANT* result, IDispatch* value) noexcept {
    // The caller asked for no result, so the returned reference is released here.
    if (result == nullptr) {
        if (value != nullptr) {
            value->Release();
        }
        return;
    }
    V_VT(result) = VT_DISPATCH;
    V_DISPATCH(result) = value;
}

void giveResult(VARIANT* result, VARIANT_BOOL value) noexcept {
    if (result != nullptr) {
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = value;
    }
}

HRESULT raised(HRESULT hr, EXCEPINFO* info) noexcept {
    if (info != nullptr) {
        info->scode = hr;
        Ptr<IErrorInfo> error;
        // GetErrorInfo hands over the thread's error object and clears it, so the details move
        // into info only once.
        if (GetErrorInfo(0, error.out()) == S_OK && error) {
            error->GetDescription(&info->bstrDescription);
            error->GetHelpFile(&info->bstrHelpFile);
            error->GetSource(&info->bstrSource);
            error->GetHelpContext(&info->dwHelpContext);
        }
    }
    return DISP_E_EXCEPTION;
}

} // namespace com::direct
