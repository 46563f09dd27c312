// What the DLL knows about itself: its module handle, and the counts of live objects and
// server locks that DllCanUnloadNow reports on.
#pragma once

#include <windows.h>

#include <string>

namespace com::module {

HMODULE handle() noexcept;
void setHandle(HMODULE module) noexcept;

// The module's full file name, as the operating system reports it.
std::wstring path();
// The folder of a file: without a trailing backslash, except at a drive root ("C:\").
std::u16string folderOf(const std::wstring& path);

void objectCreated() noexcept;
void objectDestroyed() noexcept;
void lock(bool on) noexcept;
bool canUnload() noexcept;

} // namespace com::module
