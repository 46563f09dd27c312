/*
 * Builds Settings from a configured unlock code, falling back to the factory code with a notice
 * that names the origin and the rejected value.
 */
#include <string>

#include "dd/common/call.h"

namespace dd {

Settings withUnlockCode(std::int64_t code, std::u16string_view origin) {
    Settings settings;
    if (isUnlockCode(code)) {
        // Narrowed only after isUnlockCode accepted it.
        settings.unlockCode = static_cast<std::int32_t>(code);
        return settings;
    }
    settings.unlockCode = kFactoryUnlockCode;
    settings.unlockCodeNotice =
        std::u16string(origin) + u" " + host::fromUtf8(std::to_string(code)) +
        u" is not an unlock code (0 to 9990); the factory code " +
        host::fromUtf8(std::to_string(kFactoryUnlockCode)) + u" is used instead";
    return settings;
}

} // namespace dd
