// The device browser's page, style sheets and scripts, built into the program from web/ (and
// the chart library installed there from npm), so that nothing is fetched at run time.
#pragma once

#include <string_view>

namespace tool {

// The file's content, or "" when the build holds no such file.
std::string_view webFile(std::string_view name);

} // namespace tool
