// The component's folder on Windows: the folder of the DLL itself (its own module handle, not
// the host executable).
#include <string>

#include "component/com/module.h"
#include "component/kernel_information.h"

namespace com::module {

std::u16string folderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return {};
    }
    // "C:\x.dll" keeps its backslash: "C:" alone names the current folder of drive C.
    const bool driveRoot = slash == 2 && path[1] == L':';
    const std::wstring folder = path.substr(0, driveRoot ? slash + 1 : slash);
    return {folder.begin(), folder.end()};
}

} // namespace com::module

namespace component {

std::u16string moduleFolder() {
    return com::module::folderOf(com::module::path());
}

} // namespace component
