#include "hart/frame.h"

#include <algorithm>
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

std::uint8_t checkByte(std::span<const std::uint8_t> bytes) {
    // Eight bytes at a time, folded at the end: a frame is short, and a wide loop's set-up
    // would cost more than it saves.
    std::uint64_t wide = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        wide ^= word;
    }
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    auto x = static_cast<std::uint8_t>(wide);
    for (; i < bytes.size(); ++i) {
        x ^= bytes[i];
    }
    return x;
}

std::size_t encode(const Frame& frame, int preambles, std::span<std::uint8_t> out) {
    const std::size_t lead = preambles > 0 ? static_cast<std::size_t>(preambles) : 0;
    const std::size_t total = lead + 1 + addressSize(frame.address.isLong) + 2 + frame.count + 1;
    if (out.size() < total) {
        throw FrameError("frame buffer too small");
    }
    std::size_t at = 0;
    for (; at < lead; ++at) {
        out[at] = kPreamble;
    }
    // The check byte is taken from the header bytes as they are written and from the frame's
    // own data, not read back from `out`: bytes just stored read back slowly.
    std::uint8_t check = 0;
    const auto put = [&](std::uint8_t byte) {
        out[at++] = byte;
        check ^= byte;
    };
    put(delimiterOf(frame));
    const auto flags = static_cast<std::uint8_t>((frame.address.primaryMaster ? kMasterBit : 0) |
                                                 (frame.address.burst ? kBurstBit : 0));
    if (frame.address.isLong) {
        put(static_cast<std::uint8_t>(flags | (frame.address.unique[0] & 0x3F)));
        for (std::size_t i = 1; i < 5; ++i) {
            put(frame.address.unique[i]);
        }
    } else {
        put(static_cast<std::uint8_t>(flags | (frame.address.polling & 0x3F)));
    }
    put(frame.command);
    put(frame.count);
    std::copy_n(frame.bytes.begin(), frame.count, out.begin() + static_cast<std::ptrdiff_t>(at));
    at += frame.count;
    out[at] = static_cast<std::uint8_t>(check ^ checkByte(frame.data()));
    return at + 1;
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
    const auto frame = bytes.subspan(at);
    const auto length = frameLength(frame);
    if (!length || frame.size() < *length) {
        throw FrameError("truncated frame: " + std::to_string(frame.size()) + " bytes after the " +
                         "preambles, " + (length ? std::to_string(*length) : std::string("more")) +
                         " expected");
    }
    if (frame.size() > *length) {
        throw FrameError(std::to_string(frame.size() - *length) + " bytes after the check byte");
    }
    const std::uint8_t expected = checkByte(frame.first(*length - 1));
    if (frame[*length - 1] != expected) {
        throw FrameError("wrong check byte " + hexByte(frame[*length - 1]) + ", expected " +
                         hexByte(expected));
    }
    const auto [type, isLong] = readDelimiter(frame[0]);
    out.type = type;
    out.address = Address{};
    out.address.isLong = isLong;
    out.address.primaryMaster = (frame[1] & kMasterBit) != 0;
    out.address.burst = (frame[1] & kBurstBit) != 0;
    if (isLong) {
        out.address.unique[0] = static_cast<std::uint8_t>(frame[1] & 0x3F);
        std::copy_n(frame.begin() + 2, 4, out.address.unique.begin() + 1);
    } else {
        out.address.polling = static_cast<std::uint8_t>(frame[1] & 0x3F);
    }
    const std::size_t commandAt = 1 + addressSize(isLong);
    out.command = frame[commandAt];
    out.count = 0;
    out.append(frame.subspan(commandAt + 2, frame[commandAt + 1]));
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
