#include "text/localized_text.h"

#include <optional>

namespace text {

namespace {

struct Marker {
    std::size_t at = 0;   // position of the opening bar
    std::size_t size = 0; // length of the marker itself
    std::u16string_view tag;
    bool toEnd = false; // the older "|049" section runs to the end of the string
};

bool isLower(char16_t c) {
    return c >= u'a' && c <= u'z';
}

// The next section marker at or after `from`: "|xx|" with two lower-case letters or "|049".
std::optional<Marker> nextMarker(std::u16string_view text, std::size_t from) {
    for (std::size_t i = text.find(u'|', from); i != std::u16string_view::npos;
         i = text.find(u'|', i + 1)) {
        if (i + 3 < text.size() && isLower(text[i + 1]) && isLower(text[i + 2]) &&
            text[i + 3] == u'|') {
            return Marker{i, 4, text.substr(i + 1, 2)};
        }
        if (text.substr(i + 1, 3) == u"049") {
            return Marker{i, 4, u"de", true};
        }
    }
    return std::nullopt;
}

} // namespace

std::u16string assemble(std::initializer_list<std::u16string_view> pieces) {
    std::size_t size = 0;
    for (auto piece : pieces) {
        size += piece.size();
    }
    std::u16string out;
    out.reserve(size);
    for (auto piece : pieces) {
        out += piece;
    }
    return out;
}

std::u16string_view defaultText(std::u16string_view text) {
    const auto first = nextMarker(text, 0);
    return first ? text.substr(0, first->at) : text;
}

std::u16string_view pick(std::u16string_view text, std::u16string_view language) {
    const std::u16string_view wanted = language == u"049" ? u"de" : language;
    for (auto marker = nextMarker(text, 0); marker;) {
        const std::size_t start = marker->at + marker->size;
        const auto next = marker->toEnd ? std::nullopt : nextMarker(text, start);
        if (marker->tag == wanted) {
            return text.substr(start, (next ? next->at : text.size()) - start);
        }
        marker = next;
    }
    return defaultText(text);
}

} // namespace text
