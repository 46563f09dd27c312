#include "component/com/module.h"

#include <atomic>

#include "host/error.h"

namespace com::module {

namespace {
HMODULE self = nullptr;
std::atomic<long> objects{0};
std::atomic<long> locks{0};
} // namespace

HMODULE handle() noexcept {
    return self;
}
void setHandle(HMODULE module) noexcept {
    self = module;
}

std::wstring path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(self, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            throw host::Error(static_cast<std::int32_t>(HRESULT_FROM_WIN32(GetLastError())),
                              u"The module's file name is unknown");
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2); // truncated: try again with more room
    }
}

void objectCreated() noexcept {
    ++objects;
}
void objectDestroyed() noexcept {
    --objects;
}
void lock(bool on) noexcept {
    on ? ++locks : --locks;
}
bool canUnload() noexcept {
    return objects == 0 && locks == 0;
}

} // namespace com::module
