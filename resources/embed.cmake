# Writes a C++ source that holds the bytes of the project's icon files, so that the core
# carries its icons without reading any file at run time.
file(READ "${MAKER}" maker HEX)
file(READ "${DEVICE}" device HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," maker "${maker}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," device "${device}")
file(WRITE "${OUTPUT}.tmp" "// Generated from resources/*.ico at build time.
#include \"component/resources.h\"
namespace component::resources {
namespace {
constexpr std::uint8_t kMaker[] = {${maker}};
constexpr std::uint8_t kDevice[] = {${device}};
}
std::span<const std::uint8_t> manufacturerIcon() { return kMaker; }
std::span<const std::uint8_t> deviceIcon() { return kDevice; }
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
