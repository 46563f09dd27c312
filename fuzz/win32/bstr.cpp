// Native stand-in: BSTR, a UTF-16 text with its length in bytes in the four bytes in front of
// it and a terminating zero unit behind it.
#include <cstdlib>
#include <cstring>
#include <limits>

#include <windows.h>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

char* blockOf(BSTR text) noexcept {
    return reinterpret_cast<char*>(text) - kPrefix;
}

} // namespace

BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
    // Room for the prefix, the bytes, a zero unit and one more zero byte for an odd length.
    if (length > std::numeric_limits<std::uint32_t>::max() - kPrefix - 3) {
        return nullptr;
    }
    auto* block = static_cast<char*>(std::calloc(1, kPrefix + length + 3));
    if (block == nullptr) {
        return nullptr;
    }
    const auto stored = static_cast<std::uint32_t>(length);
    std::memcpy(block, &stored, kPrefix);
    if (bytes != nullptr && length > 0) {
        std::memcpy(block + kPrefix, bytes, length);
    }
    return reinterpret_cast<BSTR>(block + kPrefix);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > std::numeric_limits<UINT>::max() / sizeof(OLECHAR)) {
        return nullptr;
    }
    return SysAllocStringByteLen(reinterpret_cast<const char*>(text),
                                 static_cast<UINT>(length * sizeof(OLECHAR)));
}

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) {
        return nullptr;
    }
    UINT length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return SysAllocStringLen(text, length);
}

UINT SysStringByteLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, blockOf(text), kPrefix);
    return length;
}

UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(blockOf(text));
    }
}
