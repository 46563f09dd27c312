// The component's settings in the COM build: the unlock code that the pre-download hook
// writes may be set per machine as the DWORD value UnlockCode under
// HKEY_LOCAL_MACHINE\SOFTWARE\Varnholt\QMXVRS_V11070702. Absent, the device's factory code
// stays. A value that is not a DWORD, or not an unlock code (0 to 9990), is refused: the
// factory code is used and the pre-download hook reports the refusal to the host's error sink.
#include <windows.h>

#include <string>

#include "component/com/settings.h"

namespace com {

namespace {
constexpr std::u16string_view kOrigin =
    u"The registry value HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnholt\\QMXVRS_V11070702\\UnlockCode";
} // namespace

dd::Settings readSettings() {
    dd::Settings settings;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Varnholt\\QMXVRS_V11070702", 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
        return settings;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegQueryValueExW(key, L"UnlockCode", nullptr, &type,
                                            reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) {
        return settings;
    }
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value)) {
        // A DWORD is unsigned: read as such, 0xFFFFFFFF is 4294967295, never -1.
        return dd::withUnlockCode(static_cast<std::int64_t>(value), kOrigin);
    }
    settings.unlockCodeNotice = std::u16string(kOrigin) + u" is not a DWORD; the factory code " +
                                host::fromUtf8(std::to_string(dd::kFactoryUnlockCode)) +
                                u" is used instead";
    return settings;
}

} // namespace com
