// Localized texts: one string holding a default text and language sections ("|fr|...",
// "|de|...", "|kt|...", or the older "|049" for German). The component only assembles and
// hands them over; picking a section is for hosts and tools.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

// Joins the stored pieces of one text: no separator, nothing trimmed.
std::u16string assemble(std::initializer_list<std::u16string_view> pieces);

// The section for a language tag ("de", "fr", "kt", ...); "049" sections count as "de".
// Without such a section the default text is returned. Everything inside the section
// (blanks, ".b."/".e." runs, CR LF) is kept as it stands.
std::u16string_view pick(std::u16string_view text, std::u16string_view language);

// The default text: everything before the first section marker.
std::u16string_view defaultText(std::u16string_view text);

} // namespace text
