#include "hart/frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace hart {
namespace {

constexpr std::uint8_t kLongAddressBit = 0x80;
constexpr std::uint8_t kExpansionBits = 0x60;
constexpr std::uint8_t kPhysicalLayerBits = 0x18;
constexpr std::uint8_t kFrameTypeBits = 0x07;
constexpr std::uint8_t kMasterBit = 0x80;
constexpr std::uint8_t kBurstBit = 0x40;
constexpr std::uint8_t kPreamble = 0xFF;

std::size_t addressSize(bool isLong) {
    return isLong ? 5 : 1;
}

std::uint8_t delimiterOf(const Frame& frame) {
    return static_cast<std::uint8_t>((frame.address.isLong ? kLongAddressBit : 0) |
                                     static_cast<std::uint8_t>(frame.type));
}

// The delimiter's frame type and address form; refuses the forms this link does not speak
// (expansion bytes, synchronous physical layers, unknown frame types).
[[noreturn, gnu::cold, gnu::noinline]] void refuseDelimiter(std::uint8_t delimiter) {
    if ((delimiter & (kExpansionBits | kPhysicalLayerBits)) != 0) {
        throw FrameError("unsupported delimiter " + hexByte(delimiter) +
                         " (expansion bytes or physical layer type)");
    }
    throw FrameError("unknown delimiter " + hexByte(delimiter));
}

std::pair<FrameType, bool> readDelimiter(std::uint8_t delimiter) {
    const auto type = static_cast<std::uint8_t>(delimiter & kFrameTypeBits);
    if ((delimiter & (kExpansionBits | kPhysicalLayerBits)) != 0 ||
        (type != static_cast<std::uint8_t>(FrameType::Burst) &&
         type != static_cast<std::uint8_t>(FrameType::Request) &&
         type != static_cast<std::uint8_t>(FrameType::Reply))) {
        refuseDelimiter(delimiter);
    }
    return {static_cast<FrameType>(type), (delimiter & kLongAddressBit) != 0};
}

} // namespace

Address Address::shortForm(std::uint8_t pollingAddress) {
    Address a;
    a.polling = static_cast<std::uint8_t>(pollingAddress & 0x3F);
    return a;
}

Address Address::longForm(const std::array<std::uint8_t, 5>& uniqueId) {
    Address a;
    a.isLong = true;
    a.unique = uniqueId;
    a.unique[0] &= 0x3F;
    return a;
}

bool Address::sameDevice(const Address& other) const {
    if (isLong != other.isLong) {
        return false;
    }
    return isLong ? unique == other.unique : polling == other.polling;
}

void Frame::append(std::span<const std::uint8_t> more) {
    if (more.size() > kMaxData - count) {
        throw FrameError("frame data longer than 255 bytes");
    }
    std::copy(more.begin(), more.end(), bytes.begin() + count);
    count = static_cast<std::uint8_t>(count + more.size());
}

void Frame::append(std::uint8_t byte) {
    append(std::span<const std::uint8_t>(&byte, 1));
}

namespace {

// The XOR of the eight bytes of a word.
std::uint8_t foldBytes(std::uint64_t wide) {
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    return static_cast<std::uint8_t>(wide);
}

// The XOR of `n` bytes, eight at a time while eight remain, then four, two and one; with a `to`,
// the bytes are copied there in the same pass, so that the check byte of copied data costs no
// second pass over it (nor a reading back of stored bytes).
[[gnu::always_inline]] inline std::uint8_t foldAndCopy(std::uint8_t* to, const std::uint8_t* from,
                                                       std::size_t n) {
    std::uint64_t wide = 0;
    std::size_t i = 0;
    const auto take = [&](auto word) {
        std::memcpy(&word, from + i, sizeof word);
        if (to != nullptr) {
            std::memcpy(to + i, &word, sizeof word);
        }
        wide ^= word;
        i += sizeof word;
    };
    while (i + 8 <= n) {
        take(std::uint64_t{});
    }
    if (i + 4 <= n) {
        take(std::uint32_t{});
    }
    if (i + 2 <= n) {
        take(std::uint16_t{});
    }
    if (i < n) {
        take(std::uint8_t{});
    }
    return foldBytes(wide);
}

// Stores the low `n` bytes of `word` (4 or 8), lowest first.
void storeLowFirst(std::uint8_t* to, std::uint64_t word, std::size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        if (n == 8) {
            std::memcpy(to, &word, 8);
        } else {
            const auto low = static_cast<std::uint32_t>(word);
            std::memcpy(to, &low, 4);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
    }
}

} // namespace

std::uint8_t checkByte(std::span<const std::uint8_t> bytes) {
    return foldAndCopy(nullptr, bytes.data(), bytes.size());
}

std::size_t encode(const Frame& frame, int preambles, std::span<std::uint8_t> out) {
    const std::size_t lead = preambles > 0 ? static_cast<std::size_t>(preambles) : 0;
    const bool isLong = frame.address.isLong;
    // Delimiter, address, command and byte count.
    const std::size_t header = 1 + addressSize(isLong) + 2;
    const std::size_t total = lead + header + frame.count + 1;
    if (out.size() < total) {
        throw FrameError("frame buffer too small");
    }
    std::uint8_t* to = out.data();
    if (lead > 0) {
        std::memset(to, kPreamble, lead);
        to += lead;
    }
    // The header is put together in a word, lowest byte first, and stored at once; its check
    // byte is taken from the word, not read back from `out`.
    const auto flags = static_cast<std::uint8_t>((frame.address.primaryMaster ? kMasterBit : 0) |
                                                 (frame.address.burst ? kBurstBit : 0));
    std::uint64_t headWord = delimiterOf(frame);
    const auto put = [&headWord](std::size_t at, std::uint8_t byte) {
        headWord |= std::uint64_t{byte} << (8 * at);
    };
    if (isLong) {
        put(1, static_cast<std::uint8_t>(flags | (frame.address.unique[0] & 0x3F)));
        for (std::size_t i = 1; i < 5; ++i) {
            put(i + 1, frame.address.unique[i]);
        }
    } else {
        put(1, static_cast<std::uint8_t>(flags | (frame.address.polling & 0x3F)));
    }
    put(header - 2, frame.command);
    put(header - 1, frame.count);
    storeLowFirst(to, headWord, header);
    const std::uint8_t check =
        foldBytes(headWord) ^ foldAndCopy(to + header, frame.bytes.data(), frame.count);
    to[header + frame.count] = check;
    return total;
}

std::vector<std::uint8_t> encode(const Frame& frame, int preambles) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(preambles, 0)) + kMaxFrame);
    out.resize(encode(frame, preambles, out));
    return out;
}

std::optional<std::size_t> frameLength(std::span<const std::uint8_t> fromDelimiter) {
    if (fromDelimiter.empty()) {
        return std::nullopt;
    }
    const auto [type, isLong] = readDelimiter(fromDelimiter[0]);
    const std::size_t countAt = 1 + addressSize(isLong) + 1;
    if (fromDelimiter.size() <= countAt) {
        return std::nullopt;
    }
    return countAt + 1 + fromDelimiter[countAt] + 1;
}

Frame decode(std::span<const std::uint8_t> bytes) {
    Frame out;
    decode(bytes, out);
    return out;
}

void decode(std::span<const std::uint8_t> bytes, Frame& out) {
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == kPreamble) {
        ++at;
    }
    if (at == bytes.size()) {
        throw FrameError(bytes.empty() ? "empty frame" : "only preambles, no delimiter");
    }
    const std::uint8_t* frame = bytes.data() + at;
    const std::size_t available = bytes.size() - at;
    // As frameLength, with the delimiter read once.
    const auto [type, isLong] = readDelimiter(frame[0]);
    const std::size_t countAt = 1 + addressSize(isLong) + 1;
    const std::size_t length = available > countAt ? countAt + 1 + frame[countAt] + 1 : 0;
    if (length == 0 || available < length) {
        throw FrameError(
            "truncated frame: " + std::to_string(available) + " bytes after the " + "preambles, " +
            (length != 0 ? std::to_string(length) : std::string("more")) + " expected");
    }
    if (available > length) {
        throw FrameError(std::to_string(available - length) + " bytes after the check byte");
    }
    const std::uint8_t expected = checkByte({frame, length - 1});
    if (frame[length - 1] != expected) {
        throw FrameError("wrong check byte " + hexByte(frame[length - 1]) + ", expected " +
                         hexByte(expected));
    }
    out.type = type;
    out.address.isLong = isLong;
    out.address.primaryMaster = (frame[1] & kMasterBit) != 0;
    out.address.burst = (frame[1] & kBurstBit) != 0;
    if (isLong) {
        out.address.polling = 0;
        out.address.unique[0] = static_cast<std::uint8_t>(frame[1] & 0x3F);
        std::copy_n(frame + 2, 4, out.address.unique.begin() + 1);
    } else {
        out.address.polling = static_cast<std::uint8_t>(frame[1] & 0x3F);
        out.address.unique = {};
    }
    out.command = frame[countAt - 1];
    out.count = frame[countAt];
    foldAndCopy(out.bytes.data(), frame + countAt + 1, out.count);
}

std::string hexByte(std::uint8_t byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{'0', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string hex(std::span<const std::uint8_t> bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const auto b : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

} // namespace hart
