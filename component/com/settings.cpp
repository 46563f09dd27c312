// The component's settings in the COM build: the unlock code that the pre-download hook
// writes may be set per machine as the DWORD value UnlockCode under
// HKEY_LOCAL_MACHINE\SOFTWARE\Varnholt\QMXVRS_V11070702; absent or unreadable, the device's
// factory code stays.
#include <windows.h>

#include "component/com/settings.h"

namespace com {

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
    if (RegQueryValueExW(key, L"UnlockCode", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(value)) {
        settings.unlockCode = static_cast<std::int32_t>(value);
    }
    RegCloseKey(key);
    return settings;
}

} // namespace com
