// `serve` in tessaro-dd: the device browser needs the HTTP library, which takes longer to load
// than most verbs take to run, so it lives in tessaro-dd-serve, built next to tessaro-dd. This
// process becomes that program with the same command line (same process, same signals).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "serve.h"

namespace tool {

int serveBrowser(const ServeRequest& request) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("cannot find where tessaro-dd is (/proc/self/exe: " +
                                 error.message() + "), so cannot start tessaro-dd-serve");
    }
    const std::string server = (self.parent_path() / "tessaro-dd-serve").string();
    ::execv(server.c_str(), request.commandLine);
    // execv returns only when it failed.
    throw std::runtime_error("the device browser needs " + server +
                             " (built with tessaro-dd): " + std::strerror(errno));
}

} // namespace tool
