// The component's folder on Windows: the folder of the DLL itself (its own module handle, not
// the host executable), without a trailing backslash except at a drive root ("C:\").
#include <string>

#include "component/com/module.h"
#include "component/kernel_information.h"

namespace component {

std::u16string moduleFolder() {
    std::wstring path = com::module::path();
    const auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return {};
    }
    // "C:\x.dll" keeps its backslash: "C:" alone names the current folder of drive C.
    const bool driveRoot = slash == 2 && path[1] == L':';
    path.resize(driveRoot ? slash + 1 : slash);
    return {path.begin(), path.end()};
}

} // namespace component
