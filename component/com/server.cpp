// The four entry points of the in-process server: class factories, the unload check and
// self-registration of both classes and the type library.
#include <windows.h>

#include <oleauto.h>
#include <olectl.h>

#include <string>

#include "component/com/automation.h"
#include "component/com/class_factory.h"
#include "component/com/classes.h"
#include "component/com/identifiers.h"
#include "component/com/module.h"
#include "component/com/typed_dispatch.h"

namespace com {

namespace {

// A creatable class: its CLSID, its programmatic identifier (what CreateObject takes, also the
// class key's name) and its factory.
struct Creatable {
    const CLSID& clsid;
    const wchar_t* progId;
    IClassFactory& (*factory)() noexcept;
};

const Creatable kClasses[] = {
    {kClsidKernelInformation, L"QMXVRS_V11070702.KernelInformation", &kernelInformationFactory},
    {kClsidDataModel,         L"QMXVRS_V11070702.DDDataModel",       &dataModelFactory        },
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

// One registry value under HKEY_CLASSES_ROOT: key, value name (nullptr: the default value), text.
struct RegistryValue {
    std::wstring key;
    const wchar_t* name;
    std::wstring value;
};

LSTATUS write(const RegistryValue& v) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, v.key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                     nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status = setValue(key, v.name, v.value);
        RegCloseKey(key);
    }
    return status;
}

// HKCR\CLSID\{clsid}: the class name, InprocServer32 (this file, apartment threaded), its type
// library, version and ProgID; HKCR\<ProgID> with the CLSID it stands for.
HRESULT registerClass(const Creatable& c, const std::wstring& path) {
    const std::wstring root = L"CLSID\\" + guidText(c.clsid);
    const std::wstring progId = c.progId;
    const RegistryValue values[] = {
        {root,                       nullptr,           progId           },
        {root + L"\\InprocServer32", nullptr,           path             },
        {root + L"\\InprocServer32", L"ThreadingModel", L"Apartment"     },
        {root + L"\\TypeLib",        nullptr,           guidText(kLibId) },
        {root + L"\\VERSION",        nullptr,           L"1.0"           },
        {root + L"\\ProgID",         nullptr,           progId           },
        {progId,                     nullptr,           progId           },
        {progId + L"\\CLSID",        nullptr,           guidText(c.clsid)},
    };
    for (const RegistryValue& v : values) {
        const LSTATUS status = write(v);
        if (status != ERROR_SUCCESS) {
            return HRESULT_FROM_WIN32(status);
        }
    }
    return S_OK;
}

bool removed(LSTATUS status) {
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Removes the class key, and the ProgID key when it still stands for this class (another
// component may have taken the name over since). Keys already gone are no failure.
HRESULT unregisterClass(const Creatable& c) {
    const std::wstring clsid = guidText(c.clsid);
    LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + clsid).c_str());
    wchar_t named[40] = {};
    DWORD size = sizeof named;
    const LSTATUS read =
        RegGetValueW(HKEY_CLASSES_ROOT, (std::wstring(c.progId) + L"\\CLSID").c_str(), nullptr,
                     RRF_RT_REG_SZ, nullptr, named, &size);
    if (read == ERROR_FILE_NOT_FOUND || (read == ERROR_SUCCESS && clsid == named)) {
        const LSTATUS progId = RegDeleteTreeW(HKEY_CLASSES_ROOT, c.progId);
        status = removed(status) ? progId : status;
    }
    return removed(status) ? S_OK : HRESULT_FROM_WIN32(status);
}

bool typeLibRegistered() {
    BSTR path = nullptr;
    const HRESULT hr = QueryPathOfRegTypeLib(kLibId, kLibMajor, kLibMinor, kLibLocale, &path);
    SysFreeString(path);
    return SUCCEEDED(hr);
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
            // The factories are static: asking for one makes nothing.
            return c.factory().QueryInterface(iid, out);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// When the module may go, the host type descriptions it keeps go first: COM unloads it next.
HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    if (!com::module::canUnload()) {
        return S_FALSE;
    }
    com::releaseHostTypeInfos();
    return S_OK;
}

// No C++ exception crosses the C boundary of an export: a failure inside becomes the export's
// documented failure code, with error information.
HRESULT STDAPICALLTYPE DllRegisterServer() {
    HRESULT result = S_OK;
    const HRESULT hr = com::guarded(com::kServerSource, IID_NULL, [&] {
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
    const HRESULT hr = com::guarded(com::kServerSource, IID_NULL, [&] {
        for (const auto& c : com::kClasses) {
            if (FAILED(com::unregisterClass(c))) {
                result = SELFREG_E_CLASS;
            }
        }
        // A library that is not registered (any more) is what unregistration asks for.
        const HRESULT lib = UnRegisterTypeLib(com::kLibId, com::kLibMajor, com::kLibMinor,
                                              com::kLibLocale, com::kSysKind);
        if (FAILED(lib) && com::typeLibRegistered() && SUCCEEDED(result)) {
            result = SELFREG_E_TYPELIB;
        }
    });
    return FAILED(hr) ? SELFREG_E_CLASS : result;
}

} // extern "C"
