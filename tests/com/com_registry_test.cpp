// Registration as an installer runs it: registering or unregistering twice in a row, or
// unregistering a DLL that is not registered, succeeds and leaves the registry exactly as one
// call does; unregistration leaves the registry as it was before registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_session.h"
#include "component/com/identifiers.h"

namespace comtest {
namespace {

std::wstring guidText(const GUID& guid) {
    wchar_t buffer[40] = {};
    StringFromGUID2(guid, buffer, 40);
    return buffer;
}

// Every key and value under HKCR\path, one line each, in enumeration order ("" when absent).
void dumpTree(const std::wstring& path, std::vector<std::wstring>& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    out.push_back(path);
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD nameSize = 256;
        BYTE data[2048] = {};
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        std::wstring value = type == REG_SZ || type == REG_EXPAND_SZ
                                 ? std::wstring(reinterpret_cast<const wchar_t*>(data))
                                 : L"<" + std::to_wstring(dataSize) + L" bytes>";
        out.push_back(path + L" [" + name + L"] = " + value);
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD nameSize = 256;
        if (RegEnumKeyExW(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        children.emplace_back(name);
    }
    RegCloseKey(key);
    for (const std::wstring& child : children) {
        dumpTree(path + L"\\" + child, out);
    }
}

DWORD subkeyCount(const wchar_t* path) {
    HKEY key = nullptr;
    DWORD count = 0;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
        RegCloseKey(key);
    }
    return count;
}

// What registration may touch: the component's own keys in full, and the number of keys in the
// folders it writes into (a stray key anywhere there changes a count).
std::vector<std::wstring> snapshot() {
    std::vector<std::wstring> out;
    const std::wstring own[] = {
        L"CLSID\\" + guidText(com::kClsidKernelInformation),
        L"CLSID\\" + guidText(com::kClsidDataModel),
        L"QMXVRS_V11070702.KernelInformation",
        L"QMXVRS_V11070702.DDDataModel",
        L"TypeLib\\" + guidText(com::kLibId),
        L"Interface\\" + guidText(com::kIidKernelInformationDefault),
        L"Interface\\" + guidText(com::kIidDataModelDefault),
    };
    for (const std::wstring& path : own) {
        dumpTree(path, out);
    }
    for (const wchar_t* folder : {L"", L"CLSID", L"TypeLib", L"Interface"}) {
        out.push_back(std::wstring(L"#") + folder + L" " + std::to_wstring(subkeyCount(folder)));
    }
    return out;
}

std::wstring joined(const std::vector<std::wstring>& lines) {
    std::wstring out;
    for (const std::wstring& line : lines) {
        out += line + L"\n";
    }
    return out;
}

// The session starts registered; each step runs twice and must give what one run gives.
TEST(ComRegistryRoundTrip, TwiceInARowLeavesTheRegistryAsOnceAndUnregisteringRestoresIt) {
    const Session& s = session();
    const std::vector<std::wstring> registered = snapshot();

    ASSERT_EQ(s.unregisterServer(), S_OK);
    const std::vector<std::wstring> unregistered = snapshot();
    EXPECT_EQ(s.unregisterServer(), S_OK) << "unregistering what is not registered";
    EXPECT_EQ(joined(snapshot()), joined(unregistered));
    EXPECT_NE(joined(unregistered), joined(registered));
    // Nothing of the component's is left: only the folder counts remain.
    for (const std::wstring& line : unregistered) {
        EXPECT_EQ(line[0], L'#') << line;
    }

    ASSERT_EQ(s.registerServer(), S_OK);
    ASSERT_EQ(s.registerServer(), S_OK);
    EXPECT_EQ(joined(snapshot()), joined(registered));

    ASSERT_EQ(s.unregisterServer(), S_OK);
    EXPECT_EQ(joined(snapshot()), joined(unregistered));
    ASSERT_EQ(s.registerServer(), S_OK);
    EXPECT_EQ(joined(snapshot()), joined(registered));
}

// A ProgID that another class has taken over since is that class's: unregistration leaves it.
TEST(ComRegistryRoundTrip, AProgIdTakenOverByAnotherClassStays) {
    const Session& s = session();
    const wchar_t* const progId = L"QMXVRS_V11070702.DDDataModel";
    const std::wstring other = L"{0B7C1E5A-3F41-4C2D-9E0A-5D6B7A8C9D01}";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::wstring(progId) + L"\\CLSID").c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                   static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    EXPECT_EQ(s.unregisterServer(), S_OK);
    EXPECT_EQ(registryText(std::wstring(progId) + L"\\CLSID", nullptr), other);
    EXPECT_EQ(registryText(L"QMXVRS_V11070702.KernelInformation\\CLSID", nullptr), L"<missing>");

    ASSERT_EQ(s.registerServer(), S_OK); // registration takes the name back
    EXPECT_EQ(registryText(std::wstring(progId) + L"\\CLSID", nullptr),
              guidText(com::kClsidDataModel));
}

} // namespace
} // namespace comtest
