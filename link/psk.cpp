/*
 * Loads and holds pre-shared keys. SecretBytes wipes its bytes with OPENSSL_cleanse when destroyed
 * and before it is assigned. fromFile refuses key files that are not regular or that group or
 * others can access, reads the whole file and passes the text to fromText. fromText parses one
 * "IDENTITY HEXKEY" per line into the map, using validIdentity and parseHexKey to check each part.
 * Error messages give the place and line number but never the key's text. find and pick look keys
 * up afterwards.
 */
#include "link/psk.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hartlink {

// The old key is wiped before being replaced; the self-check keeps an object assigned to itself
// from wiping its own key.
SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
    if (this != &other) {
        wipe();
        bytes_ = other.bytes_;
    }
    return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    wipe();
}

// Cleansed before clear(), because clear() alone leaves the bytes in the buffer; an empty key has
// nothing to cleanse.
void SecretBytes::wipe() {
    if (!bytes_.empty()) {
        OPENSSL_cleanse(bytes_.data(), bytes_.size());
    }
    bytes_.clear();
}

namespace {

// Returns 0 to 15 for a hex digit in either case, -1 for anything else.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Carriage returns are trimmed so CRLF files parse; newlines are not, as fromText splits lines at
// them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

std::optional<SecretBytes> parseHexKey(std::string_view hex) {
    hex = trim(hex);
    // Needs an even number of digits giving kMinKeyBytes to kMaxKeyBytes bytes; each pair, such as
    // "1B" or "1b", becomes one byte 0x1B. Inner spaces fail as non-hex digits.
    if (hex.size() % 2 != 0 || hex.size() / 2 < kMinKeyBytes || hex.size() / 2 > kMaxKeyBytes) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int hi = hexDigit(hex[2 * i]);
        const int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            // Partly decoded key bytes are wiped before the vector is freed.
            OPENSSL_cleanse(bytes.data(), bytes.size());
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return SecretBytes(std::move(bytes));
}

bool validIdentity(std::string_view identity) {
    if (identity.empty() || identity.size() > kMaxIdentity) {
        return false;
    }
    for (const char c : identity) {
        // Allows only printable ASCII from '!' to '~'; spaces, control characters and bytes above
        // 0x7E fail whether char is signed or not.
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

PskStore PskStore::fromText(std::string_view text, const std::string& where) {
    PskStore store;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trim(text.substr(0, end));
        // A last line without a newline is still parsed, since npos makes substr take the rest of
        // the text.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        // Blank and '#' lines are skipped but still counted, so reported line numbers match the
        // file.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto at = where + ", line " + std::to_string(lineNumber) + ": ";
        // The identity ends at the first space or tab; everything after it is the key, and
        // parseHexKey trims the extra blanks in "id   00ff…".
        const auto gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) {
            throw std::runtime_error(at + "expected IDENTITY HEXKEY");
        }
        const auto identity = line.substr(0, gap);
        if (!validIdentity(identity)) {
            throw std::runtime_error(at + "the identity is not 1 to " +
                                     std::to_string(kMaxIdentity) +
                                     " printable characters without spaces");
        }
        auto key = parseHexKey(line.substr(gap + 1));
        if (!key) {
            // The key's text is not repeated: a near-miss key is still a secret.
            throw std::runtime_error(at + "the key of '" + std::string(identity) + "' is not " +
                                     std::to_string(kMinKeyBytes) + " to " +
                                     std::to_string(kMaxKeyBytes) + " bytes in hex digits");
        }
        if (!store.keys_.emplace(std::string(identity), std::move(*key)).second) {
            throw std::runtime_error(at + "the identity '" + std::string(identity) +
                                     "' appears twice");
        }
    }
    // A file with only comments or blank lines is refused, as it would give a store with no keys.
    if (store.keys_.empty()) {
        throw std::runtime_error(where + ": no identity in the key file");
    }
    return store;
}

PskStore PskStore::fromFile(const std::string& path) {
    // stat follows symbolic links, so the checks below apply to the file a link points to.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw std::runtime_error("key file " + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::runtime_error("key file " + path + ": not a regular file");
    }
    // Any group or others bit makes the file refused; the mode is shown as four octal digits, e.g.
    // 0644.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        throw std::runtime_error("key file " + path + " has mode " + mode +
                                 ": group or others may read or change it; make it 0600 "
                                 "(chmod 600 " +
                                 path + ")");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("key file " + path + ": cannot read it");
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file's text holds the keys in hex, so it is cleansed on both the success and the error
    // path before it is freed.
    try {
        auto store = fromText(text, "key file " + path);
        OPENSSL_cleanse(text.data(), text.size());
        return store;
    } catch (...) {
        OPENSSL_cleanse(text.data(), text.size());
        throw;
    }
}

const SecretBytes* PskStore::find(std::string_view identity) const {
    const auto found = keys_.find(identity);
    // The pointer refers into the store and stays usable while the store exists and its map is not
    // changed.
    return found == keys_.end() ? nullptr : &found->second;
}

// With an identity given it must be in the store; without one, the store must hold exactly one
// key, so zero or several keys throw.
PskEntry PskStore::pick(const std::optional<std::string>& identity,
                        const std::string& where) const {
    if (identity) {
        const auto* key = find(*identity);
        if (key == nullptr) {
            throw std::runtime_error(where + ": no identity '" + *identity + "'");
        }
        return {*identity, *key};
    }
    if (keys_.size() != 1) {
        throw std::runtime_error(where + " holds " + std::to_string(keys_.size()) +
                                 " identities: choose one with --psk-identity");
    }
    return {keys_.begin()->first, keys_.begin()->second};
}

} // namespace hartlink
