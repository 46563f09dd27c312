// The menu tree as a person reads it.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include "substitute/host.h"

namespace tool {

// Prints the tree below `menu`: one line per entry, indented by depth, with the entry's
// label in the chosen language, what it is and its name, read-only and unresolved marks.
// The label of a variable, menu or method in the chosen language, as computed; its name when
// the label is absent or blank.
std::string labelOf(substitute::Host& host, std::int32_t kind, std::u16string_view name,
                    const std::string& language);

// The variable after ComputeVarAttrs ran afresh (its definition follows the current values), or
// nullptr when there is no such variable.
substitute::Variable* computeVariable(substitute::Host& host, std::u16string_view name);

// For each variable whose unit another variable holds (the unit relations), that variable.
std::map<std::u16string, std::u16string> unitVariables(substitute::Host& host);

void printTree(std::ostream& out, substitute::Host& host, const std::u16string& menu,
               const std::string& language);

} // namespace tool
