/*
 * Sets up the process the COM tests run in and holds its shared state. main reads the DLL path and
 * type-library folder, starts an apartment-threaded COM and registers the host's two type
 * libraries. It then puts a class factory in the running process for each creatable host class,
 * loads the component DLL, resolves its four exports and runs its self-registration before the
 * tests. Each factory makes its object in whichever substitute host a HostBinding has stored in
 * boundHost, so creating a host class with no binding alive fails with E_UNEXPECTED. After the
 * tests the server is unregistered, the factories revoked and COM shut down, in that order.
 */
#include "com_session.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>

#include "component/com/automation.h"
#include "component/com/dispatch_stub.h"
#include "component/com/foreign.h"
#include "host_shapes.h"

namespace comtest {

namespace {

// The one Session; main fills it in and tests see it only as const through session().
Session theSession;
// Set and cleared only by HostBinding; a second binding replaces the first, and destroying either
// one clears it.
substitute::Host* boundHost = nullptr;

// The host's creatable classes by class identifier.
struct HostClass {
    host::Guid clsid;
    std::string_view name;
};
template <class T> constexpr HostClass hostClass() {
    return {T::kClsid, T::kName};
}
// Every creatable class of the contract.
constexpr HostClass kHostClasses[] = {
#define HOST_INTERFACE(Name, Origin, Iid)
#define HOST_CLASS(Name, Origin, Iid, Clsid) hostClass<host::Name>(),
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};

// One factory per entry of kHostClasses; it keeps a reference to that entry, which lives for the
// whole process.
class HostClassFactory final : public com::RefCounted<HostClassFactory, IClassFactory> {
  public:
    explicit HostClassFactory(const HostClass& c) : class_(c) {}
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        if (boundHost == nullptr) {
            return E_UNEXPECTED;
        }
        // Failures are thrown as host::Error rather than returned; the HRESULT handed back is
        // whatever com::guarded makes of the body's outcome.
        return com::guarded(L"Host", IID_IClassFactory, [&] {
            // adopt takes over the reference toDispatch returns, so object releases it on leaving
            // scope; the caller's own reference comes from QueryInterface.
            auto object = com::Ptr<IDispatch>::adopt(
                com::toDispatch(boundHost->library().Create(class_.clsid, class_.name)));
            if (!object) { // a host told to give Nothing: the factory fails, as a real one would
                throw host::Error(host::kFail, u"The host made no object");
            }
            const HRESULT hr = object->QueryInterface(iid, out);
            if (FAILED(hr)) {
                throw host::Error(hr, u"No such interface");
            }
        });
    }
    // Accepted and ignored: the factories stay registered until main revokes them after the tests.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL /*lock*/) override { return S_OK; }

  private:
    const HostClass& class_;
};

// "/unix/path" as wine names it ("Z:\unix\path").
std::wstring windowsPath(const char* path) {
    // Example: "/tmp/x.dll" becomes "Z:\tmp\x.dll"; a relative "a/b" becomes "a\b" with no drive.
    // Each char is widened on its own.
    std::wstring out = path[0] == '/' ? L"Z:" : L"";
    for (const char* c = path; *c != '\0'; ++c) {
        out += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    }
    return out;
}

// Resolves one export into a typed function pointer, casting through void*; a missing export ends
// the process with code 2, the same code main uses for every setup failure.
template <class F> void entry(HMODULE dll, const char* name, F& out) {
    out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    if (out == nullptr) {
        std::fprintf(stderr, "the DLL does not export %s\n", name);
        std::exit(2);
    }
}

} // namespace

const Session& session() {
    return theSession;
}

HostBinding::HostBinding(substitute::Host& host) {
    boundHost = &host;
}
HostBinding::~HostBinding() {
    boundHost = nullptr;
}

com::Ptr<IDispatch> toCom(const host::Ref<host::Object>& object) {
    return com::Ptr<IDispatch>::adopt(com::toDispatch(object));
}

host::Ref<host::Object> fromCom(IDispatch* dispatch) {
    return com::foreignObject(dispatch);
}

// GetErrorInfo hands over and clears the thread's error object, so a second call finds none; with
// none set, both strings come back empty.
std::pair<std::wstring, std::wstring> lastError() {
    com::Ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.out()) != S_OK || !info) {
        return {};
    }
    // A null BSTR stands for a missing part and becomes an empty string; SysFreeString accepts
    // null.
    BSTR source = nullptr;
    BSTR description = nullptr;
    info->GetSource(&source);
    info->GetDescription(&description);
    std::pair<std::wstring, std::wstring> out{source ? source : L"",
                                              description ? description : L""};
    SysFreeString(source);
    SysFreeString(description);
    return out;
}

std::wstring registryText(const std::wstring& key, const wchar_t* value) {
    wchar_t buffer[1024] = {};
    // RegGetValueW takes the size in bytes. Any failure, including a value longer than the
    // 1024-character buffer, yields the text <missing>.
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer,
                     &size) != ERROR_SUCCESS) {
        return L"<missing>";
    }
    return buffer;
}

} // namespace comtest

// comtests --dll=PATH --host-typelibs=FOLDER [--scripts=FOLDER] [gtest options]
int main(int argc, char** argv) {
    // InitGoogleTest runs first and removes the options it knows, so the loop sees only the rest;
    // unknown options are ignored.
    testing::InitGoogleTest(&argc, argv);
    std::wstring dll;
    std::wstring typelibs;
    for (int i = 1; i < argc; ++i) {
        // The prefix lengths 6, 16 and 10 are those of "--dll=", "--host-typelibs=" and
        // "--scripts=".
        if (std::strncmp(argv[i], "--dll=", 6) == 0) {
            dll = comtest::windowsPath(argv[i] + 6);
        } else if (std::strncmp(argv[i], "--host-typelibs=", 16) == 0) {
            typelibs = comtest::windowsPath(argv[i] + 16);
        } else if (std::strncmp(argv[i], "--scripts=", 10) == 0) {
            comtest::theSession.scripts = comtest::windowsPath(argv[i] + 10);
        }
    }
    if (dll.empty() || typelibs.empty()) {
        std::fprintf(stderr, "usage: comtests --dll=PATH --host-typelibs=FOLDER\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 2;
    }
    // The host's type libraries, as an installed host has them.
    for (const wchar_t* name : {L"\\host_components.tlb", L"\\host_types.tlb"}) {
        com::Ptr<ITypeLib> lib;
        // REGKIND_REGISTER writes the libraries' registration, as an installed host would have it.
        if (FAILED(LoadTypeLibEx((typelibs + name).c_str(), REGKIND_REGISTER, lib.out()))) {
            std::fprintf(stderr, "cannot register the host type library %ls\n", name);
            return 2;
        }
    }
    // The shapes must be known before any host object is passed to the DLL through IDispatch.
    comtest::addHostShapes();
    std::vector<DWORD> cookies;
    for (const auto& c : comtest::kHostClasses) {
        auto* factory = com::create<comtest::HostClassFactory>(c);
        DWORD cookie = 0;
        // COM keeps its own reference to the factory, so the creation reference is released right
        // after.
        CoRegisterClassObject(com::toGuid(c.clsid), factory, CLSCTX_INPROC_SERVER,
                              REGCLS_MULTIPLEUSE, &cookie);
        factory->Release();
        cookies.push_back(cookie);
    }

    auto& s = comtest::theSession;
    s.dll = LoadLibraryW(dll.c_str());
    if (s.dll == nullptr) {
        std::fprintf(stderr, "cannot load %ls (error %lu)\n", dll.c_str(), GetLastError());
        return 2;
    }
    wchar_t path[MAX_PATH] = {};
    // dllPath is the full path of the loaded module as the system reports it.
    GetModuleFileNameW(s.dll, path, MAX_PATH);
    s.dllPath = path;
    s.hostTypeLibs = typelibs;
    comtest::entry(s.dll, "DllGetClassObject", s.getClassObject);
    comtest::entry(s.dll, "DllCanUnloadNow", s.canUnloadNow);
    comtest::entry(s.dll, "DllRegisterServer", s.registerServer);
    comtest::entry(s.dll, "DllUnregisterServer", s.unregisterServer);
    // Registration runs only after the exports are resolved and the host classes served.
    if (FAILED(s.registerServer())) {
        std::fprintf(stderr, "DllRegisterServer failed\n");
        return 2;
    }

    const int result = RUN_ALL_TESTS();

    // Teardown reverses setup; the unregistration result is ignored, so the exit code is the
    // tests' own.
    s.unregisterServer();
    for (DWORD cookie : cookies) {
        CoRevokeClassObject(cookie);
    }
    CoUninitialize();
    return result;
}
