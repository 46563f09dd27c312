// The class factory of a creatable class: one static object per class, made with the module.
#pragma once

#include <windows.h>

#include "component/com/automation.h"
#include "component/com/com_object.h"
#include "component/com/module.h"

namespace com {

// The source of the error information the server's entry points and factories leave.
inline constexpr const wchar_t* kServerSource = L"QMXVRS_V11070702";

// Makes objects of T (default-constructed, with one reference). The factory itself is not
// counted: the module's objects and LockServer keep the module loaded.
template <class T> class ClassFactory final : public Static<ClassFactory<T>, IClassFactory> {
  public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        // A failure to make the object keeps its own code (out of memory only when it is).
        T* object = nullptr;
        const HRESULT made =
            guarded(kServerSource, IID_IClassFactory, [&] { object = create<T>(); });
        if (FAILED(made)) {
            return made;
        }
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    // LockServer(FALSE) without a matching LockServer(TRUE) leaves the count at zero.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        module::lock(lock != FALSE);
        return S_OK;
    }
};

} // namespace com
