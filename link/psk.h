// Pre-shared keys of HART-IP version 2 sessions: the identities and keys a server accepts, and
// the one a client offers. A key never leaves this type in text form: messages name the file,
// the line and the identity, never the key; keys are wiped from memory when dropped.
//
// The key file has one identity per line, "IDENTITY HEXKEY"; blank lines and lines starting
// with '#' are skipped. An identity is 1 to 128 printable ASCII characters without spaces; a
// key is 16 to 64 bytes written as hex digits. The file must not be readable or writable by
// group or others (mode 0600 or 0400), and an identity appears once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hartlink {

// Key bytes that are wiped when they go.
class SecretBytes {
  public:
    SecretBytes() = default;
    explicit SecretBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    SecretBytes(const SecretBytes& other) = default;
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept = default;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    [[nodiscard]] bool empty() const { return bytes_.empty(); }

  private:
    void wipe();
    std::vector<std::uint8_t> bytes_;
};

inline constexpr std::size_t kMinKeyBytes = 16;
inline constexpr std::size_t kMaxKeyBytes = 64;
inline constexpr std::size_t kMaxIdentity = 128;
// The environment variable a client may take its key from (hex), instead of a key file.
inline constexpr const char* kKeyVariable = "TESSARO_HARTIP_PSK";

struct PskEntry {
    std::string identity;
    SecretBytes key;
};

class PskStore {
  public:
    // Reads a key file; throws std::runtime_error naming the file, the line and what is wrong
    // (never the key), or that the file's permissions let others read it.
    static PskStore fromFile(const std::string& path);
    // From text already read (tests; the permission check is the caller's).
    static PskStore fromText(std::string_view text, const std::string& where);

    [[nodiscard]] const SecretBytes* find(std::string_view identity) const;
    [[nodiscard]] std::size_t size() const { return keys_.size(); }
    // The one entry a client uses: the identity asked for, or the file's only one.
    [[nodiscard]] PskEntry pick(const std::optional<std::string>& identity,
                                const std::string& where) const;

  private:
    std::map<std::string, SecretBytes, std::less<>> keys_;
};

// A key in hex; std::nullopt when the text is not 16 to 64 bytes of hex digits.
std::optional<SecretBytes> parseHexKey(std::string_view hex);
// Whether `identity` may stand in a key file and on the wire.
bool validIdentity(std::string_view identity);

} // namespace hartlink
