// The one error type of the host contract: a failing host call, or a Nothing the component
// had to use, throws host::Error; the member that was called fails with it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

// HRESULT-like codes, with the values COM gives them, so that the COM shell passes them on.
inline constexpr std::int32_t kPointerError = static_cast<std::int32_t>(0x80004003); // E_POINTER
inline constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002); // E_NOINTERFACE
inline constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005);        // E_FAIL
inline constexpr std::int32_t kTypeMismatch =
    static_cast<std::int32_t>(0x80020005); // DISP_E_TYPEMISMATCH
inline constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057); // E_INVALIDARG
inline constexpr std::int32_t kOverflow = static_cast<std::int32_t>(0x8002000A); // DISP_E_OVERFLOW

class Error : public std::runtime_error {
  public:
    Error(std::int32_t code, std::u16string message);

    [[nodiscard]] std::int32_t code() const noexcept { return code_; }
    [[nodiscard]] const std::u16string& message() const noexcept { return message_; }

  private:
    std::int32_t code_;
    std::u16string message_;
};

// UTF-16 <-> UTF-8 for messages, tools and journals. Both are strict: a lone surrogate, an
// overlong or truncated sequence, an encoded surrogate or a code point above U+10FFFF is
// refused with host::Error (kInvalidArg) instead of being passed on silently.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);
// For texts that must always be shown (error messages): every lone surrogate becomes U+FFFD.
std::string toUtf8Lossy(std::u16string_view text);

} // namespace host
