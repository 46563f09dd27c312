// What a device's response code means, read from the command definitions the host holds.
#pragma once

#include <cstdint>
#include <string>

namespace substitute {

class Host;

// The text a command's definition gives a response code, in the host's language, or else the
// meaning HART gives the code in every command; and whether the reply carries the command's
// data (success and the warning classes).
struct ResponseMeaning {
    std::u16string text;
    bool carriesData = false;
};
ResponseMeaning responseMeaning(Host& host, std::int16_t command, std::uint8_t code);

inline std::u16string responseText(Host& host, std::int16_t command, std::uint8_t code) {
    return responseMeaning(host, command, code).text;
}

} // namespace substitute
