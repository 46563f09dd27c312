// The command line's edge: text and numbers from the command line (and typed answers) are
// checked completely before anything else sees them, and text from the host is made valid
// before it is printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates (U+D800 to U+DFFF), nothing above U+10FFFF.
bool isUtf8(std::string_view text);

// UTF-16 from the host as UTF-8; a lone surrogate becomes U+FFFD.
std::string toDisplay(std::u16string_view text);

// A whole decimal integer: an optional "-", digits, nothing else (no blanks, no "+", no hex).
std::optional<std::int64_t> parseInteger(std::string_view text);

// A whole finite decimal number ("12", "-0.5", "1e3"): nothing before or after it, no hex,
// no "inf" or "nan"; the same in every locale.
std::optional<double> parseDecimal(std::string_view text);

// `text` between quotes for a message that names what was given: a long text is cut to its
// first characters (never inside a UTF-8 sequence) with "…" and its length in bytes.
std::string quotedExcerpt(std::string_view text);

} // namespace tool
