#include "host/error.h"

namespace host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// Writes c at out and returns the end.
char* putUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Walks UTF-16 code points; a lone surrogate is handed to `lone`, which returns the code point
// to write instead (or throws). Written in place into room for the longest form, three bytes a
// unit (a pair of units takes four), then cut to size: most texts are short and plain.
template <class Lone> std::string encode(std::u16string_view text, Lone lone) {
    std::string out(text.size() * 3, '\0');
    char* end = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            *end++ = static_cast<char>(c);
            continue;
        }
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = lone();
        }
        end = putUtf8(end, c);
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

[[noreturn]] void invalidUtf8() {
    throw Error(kInvalidArg, u"The text is not valid UTF-8");
}

} // namespace

Error::Error(std::int32_t code, std::u16string message)
    : std::runtime_error(toUtf8Lossy(message)), code_(code), message_(std::move(message)) {}

std::string toUtf8(std::u16string_view text) {
    return encode(text, []() -> char32_t {
        throw Error(kInvalidArg, u"The text holds a lone UTF-16 surrogate");
    });
}

std::string toUtf8Lossy(std::u16string_view text) {
    return encode(text, [] { return kReplacement; });
}

// Written in place: a text takes at most one UTF-16 unit a byte.
std::u16string fromUtf8(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    char16_t* end = out.data();
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80) {
            *end++ = static_cast<char16_t>(lead);
            continue;
        }
        char32_t c = lead;
        std::size_t extra = 0;
        char32_t least = 0; // the smallest code point this length may carry (no overlong forms)
        if (lead >= 0xC2 && lead < 0xE0) {
            c = lead & 0x1F;
            extra = 1;
            least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            c = lead & 0x0F;
            extra = 2;
            least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            c = lead & 0x07;
            extra = 3;
            least = 0x10000;
        } else {
            invalidUtf8(); // a continuation byte without a lead, C0, C1 or F5..FF
        }
        if (text.size() - i < extra) {
            invalidUtf8(); // truncated sequence
        }
        for (std::size_t k = 0; k < extra; ++k, ++i) {
            const auto next = static_cast<unsigned char>(text[i]);
            if ((next & 0xC0) != 0x80) {
                invalidUtf8();
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) {
            invalidUtf8();
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            *end++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *end++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *end++ = static_cast<char16_t>(c);
        }
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

} // namespace host
