// The component's folder on POSIX systems: the location of the shared library itself, found
// through the dynamic loader (not the executable that loaded it).
#include <dlfcn.h>

#include <string>

#include "component/kernel_information.h"
#include "host/error.h"

namespace component {

std::u16string moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&moduleFolder), &info) == 0 ||
        info.dli_fname == nullptr) {
        throw host::Error(host::kFail, u"The module's location is unknown");
    }
    std::string path = info.dli_fname;
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return u".";
    }
    path.resize(slash == 0 ? 1 : slash);
    return host::fromUtf8(path);
}

} // namespace component
