/*
 * Reads and writes HART frames. Building goes through FrameWriter, which keeps the check byte as
 * it writes; reading goes through parse, which skips preambles, checks the delimiter with
 * readDelimiter, the length from the byte count and the check byte with checkByte, then returns a
 * view into the caller's bytes. decode copies that view into a Frame. Each failure is thrown as
 * FrameError from a cold, non-inlined refuse function, so the throwing code stays out of the
 * reading path.
 */
#include "hart/frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace hart {
namespace {

// Delimiter fields: the expansion and physical-layer bits must both be zero here, and the low
// three bits give the frame type.
constexpr std::uint8_t kExpansionBits = 0x60;
constexpr std::uint8_t kPhysicalLayerBits = 0x18;
constexpr std::uint8_t kFrameTypeBits = 0x07;

std::size_t addressSize(bool isLong) {
    return isLong ? 5 : 1;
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

// Gives the frame type and whether the address is long; for example 0x82 reads as Request with a
// long address. A delimiter with expansion or physical-layer bits set, or with a type other than
// 1, 2 or 6, always throws.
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

// What a frame that cannot be read is refused with; kept out of the reading path.
[[noreturn, gnu::cold, gnu::noinline]] void refuseEmpty(bool empty) {
    throw FrameError(empty ? "empty frame" : "only preambles, no delimiter");
}

[[noreturn, gnu::cold, gnu::noinline]] void refuseTruncated(std::size_t have,
                                                            std::optional<std::size_t> expected) {
    throw FrameError("truncated frame: " + std::to_string(have) + " bytes after the " +
                     "preambles, " + (expected ? std::to_string(*expected) : std::string("more")) +
                     " expected");
}

// A short frame gets the truncation message with its expected count; a long one reports the
// surplus, for example 10 bytes against 8 expected gives "2 bytes after the check byte".
[[noreturn, gnu::cold, gnu::noinline]] void refuseLength(std::size_t have, std::size_t expected) {
    if (have < expected) {
        refuseTruncated(have, expected);
    }
    throw FrameError(std::to_string(have - expected) + " bytes after the check byte");
}

// The address bytes of a frame (one or five) that starts at `at`.
Address addressIn(const std::uint8_t* at, bool isLong) {
    // In both forms the first address byte carries the master bit (0x80) and the burst bit (0x40);
    // its low six bits are the polling address or the top of the unique address.
    Address a;
    a.isLong = isLong;
    a.primaryMaster = (at[0] & kMasterBit) != 0;
    a.burst = (at[0] & kBurstBit) != 0;
    if (isLong) {
        a.unique[0] = static_cast<std::uint8_t>(at[0] & 0x3F);
        std::copy_n(at + 1, 4, a.unique.begin() + 1);
    } else {
        a.polling = static_cast<std::uint8_t>(at[0] & 0x3F);
    }
    return a;
}

[[noreturn, gnu::cold, gnu::noinline]] void refuseCheckByte(std::uint8_t found,
                                                            std::uint8_t expected) {
    throw FrameError("wrong check byte " + hexByte(found) + ", expected " + hexByte(expected));
}

} // namespace

Address Address::shortForm(std::uint8_t pollingAddress) {
    Address a;
    // Masked to six bits so the polling value cannot set the master or burst bits when written;
    // primaryMaster keeps its default of true.
    a.polling = static_cast<std::uint8_t>(pollingAddress & 0x3F);
    return a;
}

Address Address::longForm(const std::array<std::uint8_t, 5>& uniqueId) {
    Address a;
    a.isLong = true;
    a.unique = uniqueId;
    // The top two bits of byte 0 are the master and burst flags on the wire, not part of the
    // 38-bit address.
    a.unique[0] &= 0x3F;
    return a;
}

bool Address::sameDevice(const Address& other) const {
    if (isLong != other.isLong) {
        return false;
    }
    return isLong ? unique == other.unique : polling == other.polling;
}

bool Address::isBroadcast() const {
    // Masks byte 0 again because Address fields are public and may be set without longForm.
    return isLong && (unique[0] & 0x3F) == 0 && unique[1] == 0 && unique[2] == 0 &&
           unique[3] == 0 && unique[4] == 0;
}

void Frame::append(std::span<const std::uint8_t> more) {
    // Written as a subtraction so the sum cannot overflow, relying on count never exceeding
    // kMaxData; a throw leaves the frame unchanged.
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
    // would cost more than it saves. XOR does not care where a byte sits in the word.
    const auto word = [&](std::size_t at) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + at, 8);
        return w;
    };
    const std::size_t n = bytes.size();
    std::uint64_t wide = 0;
    // Inputs of eight bytes or more are read as 8-byte words; shorter ones byte by byte, since
    // reading a whole word would run past their end.
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            wide ^= word(i);
        }
        // Example: n = 11 leaves i = 8; the word at 3 covers bytes 3..10, of which 5 were already
        // counted, so 40 bits are shifted off (right on little-endian), leaving bytes 8..10.
        if (i < n) {
            // The last bytes as the word that ends with them, less the bytes counted already.
            const auto counted = static_cast<unsigned>(8 * (8 - (n - i)));
            const std::uint64_t last = word(n - 8);
            wide ^= std::endian::native == std::endian::little ? last >> counted : last << counted;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            wide ^= bytes[i];
        }
    }
    // Folds the eight byte lanes into the low byte; XOR gives the same result whatever the order.
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    return static_cast<std::uint8_t>(wide);
}

FrameView FrameView::of(const Frame& frame) {
    return {frame.type, frame.address, frame.command, frame.data()};
}

void FrameWriter::tooSmall() {
    throw FrameError("frame buffer too small");
}

void FrameWriter::append(std::span<const std::uint8_t> more) {
    // room() already holds whichever limit ends first; the message says which one was hit. The
    // appended bytes' XOR keeps the running check byte current.
    if (more.size() > room()) {
        throw FrameError(count_ + more.size() > kMaxData ? "frame data longer than 255 bytes"
                                                         : "frame buffer too small");
    }
    std::memcpy(next(), more.data(), more.size());
    commit(more.size(), checkByte(more));
}

void FrameWriter::append(std::uint8_t byte) {
    append(std::span<const std::uint8_t>(&byte, 1));
}

void FrameWriter::clear() {
    count_ = 0;
    // The check restarts from the header's value, so finish still covers the header.
    check_ = headerCheck_;
}

std::size_t encode(const Frame& frame, int preambles, std::span<std::uint8_t> out) {
    const std::size_t lead = preambles > 0 ? static_cast<std::size_t>(preambles) : 0;
    // Checks that the data fits as well as the header the writer's constructor checks, so `out` is
    // untouched when this throws.
    if (out.size() < lead + 1 + addressSize(frame.address.isLong) + 2 + frame.count + 1) {
        throw FrameError("frame buffer too small");
    }
    FrameWriter writer(out, frame.type, frame.address, frame.command, preambles);
    writer.append(frame.data());
    return writer.finish();
}

std::vector<std::uint8_t> encode(const Frame& frame, int preambles) {
    // Sized for the largest frame, then shrunk to the bytes actually written.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(preambles, 0)) + kMaxFrame);
    out.resize(encode(frame, preambles, out));
    return out;
}

std::optional<std::size_t> frameLength(std::span<const std::uint8_t> fromDelimiter) {
    if (fromDelimiter.empty()) {
        return std::nullopt;
    }
    const auto [type, isLong] = readDelimiter(fromDelimiter[0]);
    // Delimiter, address and command come before the byte count: 3 for a short address. With a
    // count of 2 the frame is 3 + 1 + 2 + 1 = 7 bytes.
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
    // parse throws before `out` is written, so a failed read leaves it unchanged; data bytes past
    // the new count are left as they were.
    const FrameView frame = parse(bytes);
    out.type = frame.type;
    out.address = frame.address;
    out.command = frame.command;
    out.count = static_cast<std::uint8_t>(frame.data.size());
    std::copy(frame.data.begin(), frame.data.end(), out.bytes.begin());
}

FrameView parse(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* frame = bytes.data();
    const std::uint8_t* const end = frame + bytes.size();
    // Any number of 0xFF preambles is skipped; refuseEmpty tells empty input apart from input of
    // only preambles.
    while (frame != end && *frame == kPreamble) {
        ++frame;
    }
    if (frame == end) {
        refuseEmpty(bytes.empty());
    }
    const auto size = static_cast<std::size_t>(end - frame);
    const auto [type, isLong] = readDelimiter(frame[0]);
    // The byte count follows the delimiter, one or five address bytes and the command (as
    // arithmetic: the compiler made a select of each offset taken from isLong).
    const std::size_t countAt = 3 + 4 * std::size_t{isLong};
    if (size <= countAt) {
        refuseTruncated(size, std::nullopt);
    }
    const std::size_t count = frame[countAt];
    const std::size_t length = countAt + 1 + count + 1;
    // An exact length is required: bytes after the check byte are an error, not ignored.
    if (size != length) {
        refuseLength(size, length);
    }
    // Checked over the delimiter through the last data byte, against the frame's final byte.
    const std::uint8_t expected = checkByte({frame, length - 1});
    if (frame[length - 1] != expected) {
        refuseCheckByte(frame[length - 1], expected);
    }
    // The command sits just before the byte count; the data span points into `bytes`, with no
    // copy.
    return {
        type, addressIn(frame + 1, isLong), frame[countAt - 1], {frame + countAt + 1, count}
    };
}

std::string hexByte(std::uint8_t byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{'0', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string hex(std::span<const std::uint8_t> bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Two digits and one separating space per byte, so three per byte is enough.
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
