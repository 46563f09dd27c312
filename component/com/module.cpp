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
// An unlock without a lock is ignored: the count never goes below zero, so that a client's
// extra LockServer(FALSE) cannot make the module unloadable while objects are alive or keep
// it loaded for ever.
void lock(bool on) noexcept {
    if (on) {
        ++locks;
        return;
    }
    long current = locks.load();
    while (current > 0 && !locks.compare_exchange_weak(current, current - 1)) {
    }
}
bool canUnload() noexcept {
    return objects == 0 && locks == 0;
}

} // namespace com::module
