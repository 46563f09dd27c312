// Text rendering of `show` documents: one "key: value" per line, lists indented, texts shown
// in the chosen language section (the default text when none is chosen).
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace tool {

void printDocument(std::ostream& out, const nlohmann::ordered_json& doc,
                   const std::string& language);

// A localized text in the chosen language ("" = the default text), blanks kept.
std::string localized(const std::string& text, const std::string& language);

} // namespace tool
