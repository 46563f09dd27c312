// Writing a file so that it holds either its old content or the whole new one, also when the
// process is killed or the machine stops part-way: the new content goes into a temporary file
// in the same folder, reaches the disk, and is then renamed over the file, whose folder entry
// is flushed in turn.
#pragma once

#include <filesystem>
#include <string_view>

namespace tool {

// Replaces the content of `path` (or creates it) with `content`. An existing file keeps its
// permissions. Throws std::runtime_error "cannot write PATH: REASON" when that fails; the file
// is then as it was, and no temporary file is left behind.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content);

} // namespace tool
