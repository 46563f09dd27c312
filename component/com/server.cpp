// The four entry points of the in-process server: class factories, the unload check and
// self-registration of both classes and the type library.
#include <windows.h>

#include <oleauto.h>
#include <olectl.h>

#include <string>

#include "component/com/automation.h"
#include "component/com/classes.h"
#include "component/com/com_object.h"
#include "component/com/identifiers.h"
#include "component/com/module.h"

namespace com {

namespace {

constexpr const wchar_t* kFactorySource = L"QMXVRS_V11070702";

class ClassFactory final : public Object<ClassFactory, IClassFactory> {
  public:
    static constexpr bool kKeepsModule = false;
    explicit ClassFactory(IUnknown* (*make)()) : make_(make) {}

    void* interfaceFor(REFIID iid) {
        return iid == IID_IUnknown || iid == IID_IClassFactory ? static_cast<IClassFactory*>(this)
                                                               : nullptr;
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        // A failure to make the object keeps its own code (out of memory only when it is).
        IUnknown* object = nullptr;
        const HRESULT made = guarded(kFactorySource, IID_IClassFactory, [&] { object = make_(); });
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

  private:
    IUnknown* (*make_)();
};

struct Creatable {
    const CLSID& clsid;
    const wchar_t* name;
    IUnknown* (*make)();
};

const Creatable kClasses[] = {
    {kClsidKernelInformation, L"QMXVRS_V11070702.KernelInformation", &newKernelInformation},
    {kClsidDataModel,         L"QMXVRS_V11070702.DDDataModel",       &newDataModel        },
};

constexpr SYSKIND kSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

std::wstring guidText(const GUID& guid) {
    wchar_t buffer[40] = {};
    StringFromGUID2(guid, buffer, 40);
    return buffer;
}

LSTATUS setValue(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// HKCR\CLSID\{clsid}: the class name, InprocServer32 (this file, apartment threaded), its type
// library and version.
HRESULT registerClass(const Creatable& c, const std::wstring& path) {
    const std::wstring root = L"CLSID\\" + guidText(c.clsid);
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, root.c_str(), 0, nullptr, 0, KEY_WRITE,
                                     nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status = setValue(key, nullptr, c.name);
        RegCloseKey(key);
    }
    const struct {
        std::wstring subkey;
        const wchar_t* name;
        std::wstring value;
    } values[] = {
        {root + L"\\InprocServer32", nullptr,           path            },
        {root + L"\\InprocServer32", L"ThreadingModel", L"Apartment"    },
        {root + L"\\TypeLib",        nullptr,           guidText(kLibId)},
        {root + L"\\VERSION",        nullptr,           L"1.0"          },
    };
    for (const auto& v : values) {
        if (status != ERROR_SUCCESS) {
            break;
        }
        status = RegCreateKeyExW(HKEY_CLASSES_ROOT, v.subkey.c_str(), 0, nullptr, 0, KEY_WRITE,
                                 nullptr, &key, nullptr);
        if (status == ERROR_SUCCESS) {
            status = setValue(key, v.name, v.value);
            RegCloseKey(key);
        }
    }
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT unregisterClass(const Creatable& c) {
    const std::wstring root = L"CLSID\\" + guidText(c.clsid);
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, root.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK
                                                                     : HRESULT_FROM_WIN32(status);
}

} // namespace

} // namespace com

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        com::module::setHandle(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    for (const auto& c : com::kClasses) {
        if (clsid == c.clsid) {
            com::ClassFactory* factory = nullptr;
            const HRESULT made = com::guarded(com::kFactorySource, IID_IClassFactory, [&] {
                factory = com::create<com::ClassFactory>(c.make);
            });
            if (FAILED(made)) {
                return made;
            }
            const HRESULT hr = factory->QueryInterface(iid, out);
            factory->Release();
            return hr;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return com::module::canUnload() ? S_OK : S_FALSE;
}

// No C++ exception crosses the C boundary of an export: a failure inside becomes the export's
// documented failure code, with error information.
HRESULT STDAPICALLTYPE DllRegisterServer() {
    HRESULT result = S_OK;
    const HRESULT hr = com::guarded(com::kFactorySource, IID_NULL, [&] {
        const std::wstring path = com::module::path();
        for (const auto& c : com::kClasses) {
            if (FAILED(com::registerClass(c, path))) {
                result = SELFREG_E_CLASS;
                return;
            }
        }
        // The type library is resource 1 of this file; it is registered under the file's
        // path as the system reports it.
        com::Ptr<ITypeLib> lib;
        std::wstring registered = path;
        if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.out())) ||
            FAILED(RegisterTypeLib(lib.get(), registered.data(), nullptr))) {
            result = SELFREG_E_TYPELIB;
        }
    });
    return FAILED(hr) ? SELFREG_E_CLASS : result;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    HRESULT result = S_OK;
    const HRESULT hr = com::guarded(com::kFactorySource, IID_NULL, [&] {
        for (const auto& c : com::kClasses) {
            if (FAILED(com::unregisterClass(c))) {
                result = SELFREG_E_CLASS;
            }
        }
        const HRESULT lib = UnRegisterTypeLib(com::kLibId, com::kLibMajor, com::kLibMinor,
                                              com::kLibLocale, com::kSysKind);
        if (FAILED(lib) && lib != TYPE_E_REGISTRYACCESS && SUCCEEDED(result)) {
            result = SELFREG_E_TYPELIB;
        }
    });
    return FAILED(hr) ? SELFREG_E_CLASS : result;
}

} // extern "C"
