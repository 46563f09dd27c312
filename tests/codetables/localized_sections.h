// Splits a localized text into its default part and language sections, the way a host reads
// it, so the tests can check each table text's sections one by one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codetables_test {

struct Section {
    std::u16string tag;
    std::u16string_view body;
};

struct ParsedText {
    std::u16string_view defaultText;
    std::vector<Section> sections;
};

inline bool isLowerAscii(char16_t c) {
    return c >= u'a' && c <= u'z';
}

// Markers are "|xx|" (two lower-case letters) and the older "|049", which runs to the end.
// Any other vertical bar makes the text malformed (nullopt).
inline std::optional<ParsedText> parseLocalized(std::u16string_view text) {
    ParsedText parsed;
    std::size_t bar = text.find(u'|');
    parsed.defaultText = text.substr(0, bar);
    while (bar != std::u16string_view::npos) {
        const std::u16string_view rest = text.substr(bar);
        if (rest.starts_with(u"|049")) {
            parsed.sections.push_back({u"049", rest.substr(4)});
            return parsed;
        }
        if (rest.size() < 4 || !isLowerAscii(rest[1]) || !isLowerAscii(rest[2]) ||
            rest[3] != u'|') {
            return std::nullopt;
        }
        const std::size_t next = text.find(u'|', bar + 4);
        const std::size_t end = next == std::u16string_view::npos ? text.size() : next;
        parsed.sections.push_back(
            {std::u16string(rest.substr(1, 2)), text.substr(bar + 4, end - bar - 4)});
        bar = next;
    }
    return parsed;
}

// The tags joined by blanks ("fr de kt"), or "" for a plain text.
inline std::string tagList(const ParsedText& parsed) {
    std::string tags;
    for (const Section& section : parsed.sections) {
        if (!tags.empty()) {
            tags += ' ';
        }
        for (char16_t c : section.tag) {
            tags += static_cast<char>(c);
        }
    }
    return tags;
}

} // namespace codetables_test
