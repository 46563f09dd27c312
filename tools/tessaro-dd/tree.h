// The menu tree as a person reads it.
#pragma once

#include <ostream>
#include <string>

#include "substitute/host.h"

namespace tool {

// Prints the tree below `menu`: one line per entry, indented by depth, with the entry's
// label in the chosen language, what it is and its name, read-only and unresolved marks.
void printTree(std::ostream& out, substitute::Host& host, const std::u16string& menu,
               const std::string& language);

} // namespace tool
