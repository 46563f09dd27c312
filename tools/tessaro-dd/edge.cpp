/*
 * Checks command-line text before anything uses it. isUtf8 decodes each multi-byte sequence to its
 * code point and tests the range. The parsers require from_chars to consume every byte.
 * quotedExcerpt shortens long text for messages, and host UTF-16 is passed to the lossy host
 * conversion.
 */
#include "edge.h"

#include <charconv>
#include <cmath>

#include "host/error.h"

namespace tool {

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        char32_t lowest = 0;
        // Each lead range fixes the sequence length, the bits the lead contributes and the
        // smallest code point that length may carry.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1FU;
            lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0FU;
            lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07U;
            lowest = 0x10000;
        } else {
            return false; // a continuation byte, an overlong two-byte lead or beyond U+10FFFF
        }
        // A sequence cut off by the end of the text is rejected rather than read past the end.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0U) != 0x80U) {
                return false;
            }
            c = (c << 6U) | (next & 0x3FU);
        }
        // E0 80 80 decodes to 0, below 0x800, so it is rejected as overlong; ED A0 80 decodes to
        // 0xD800, a surrogate, and is rejected too.
        if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string toDisplay(std::u16string_view text) {
    return host::toUtf8Lossy(text);
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Requiring ptr to reach end rejects any trailing text, so "12 " or "12x" fail instead of
    // yielding 12.
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDecimal(std::string_view text) {
    // from_chars would take "inf", "nan" and their spellings; only digits may open a number.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    const bool opensWithDigit =
        !digits.empty() &&
        ((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.');
    if (!opensWithDigit) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string quotedExcerpt(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) {
        return "\"" + std::string(text) + "\"";
    }
    std::size_t end = kShown;
    // Back to the first byte of a sequence: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
        --end;
    }
    return "\"" + std::string(text.substr(0, end)) + "…\" (" + std::to_string(text.size()) +
           " bytes)";
}

} // namespace tool
