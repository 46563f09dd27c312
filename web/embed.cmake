# Writes a C++ source that holds the device browser's files as byte arrays:
#   cmake -DOUTPUT=web_assets.cpp -DFILES="name=path;name=path" -P embed.cmake
# A file that does not exist (the chart library before `npm ci`) is embedded as a short
# script or style that says so.
set(rows "")
set(arrays "")
set(n 0)
foreach(entry ${FILES})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  if(EXISTS "${path}")
    file(READ "${path}" hex HEX)
  else()
    string(HEX "/* ${name} is missing: run scripts/setup.sh (npm ci in web/) and rebuild */" hex)
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND arrays "constexpr unsigned char kFile${n}[] = {${hex}0x00};\n")
  string(APPEND rows "    {\"${name}\", {reinterpret_cast<const char*>(kFile${n}), sizeof kFile${n} - 1}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from web/ at build time.
#include \"web_assets.h\"

#include <array>
#include <utility>

namespace tool {
namespace {
${arrays}
const std::pair<std::string_view, std::string_view> kFiles[] = {
${rows}};
} // namespace

std::string_view webFile(std::string_view name) {
    for (const auto& [file, content] : kFiles) {
        if (file == name) {
            return content;
        }
    }
    return {};
}

} // namespace tool
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
