// The HART token-passing frame: preambles, delimiter, address, command, byte count, data and
// check byte. The same frame travels on a serial modem (with preambles) and inside a HART-IP
// token-passing PDU (without them). Frames keep their data inline, so that a device answering
// requests allocates nothing per frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace hart {

// The frame type in the delimiter's low three bits.
enum class FrameType : std::uint8_t {
    Burst = 1,   // BACK: a burst-mode device talking unasked
    Request = 2, // STX: master to slave
    Reply = 6,   // ACK: slave to master
};

// Who a frame is for: a polling address in a short frame, or the 38-bit unique address of a
// long frame (byte 0 carries its top 6 bits). The master and burst bits travel in the first
// address byte of either form.
struct Address {
    bool isLong = false;
    std::uint8_t polling = 0;
    std::array<std::uint8_t, 5> unique{};
    bool primaryMaster = true;
    bool burst = false;

    static Address shortForm(std::uint8_t pollingAddress);
    static Address longForm(const std::array<std::uint8_t, 5>& uniqueId);
    // The same device, whatever the master and burst bits say.
    [[nodiscard]] bool sameDevice(const Address& other) const;
    // The long address of zeros (master and burst bits aside): every device, for the commands
    // that find a device by its tag.
    [[nodiscard]] bool isBroadcast() const;
};

// The most data bytes a frame carries (the byte count is one byte).
inline constexpr std::size_t kMaxData = 255;
// Preambles a master sends unless the device asked for more.
inline constexpr int kDefaultPreambles = 5;
// Delimiter, five address bytes, command, byte count, data, check byte.
inline constexpr std::size_t kMaxFrame = 1 + 5 + 1 + 1 + kMaxData + 1;

// The delimiter's long-address bit, the master and burst bits of the first address byte, and
// the preamble byte.
inline constexpr std::uint8_t kLongAddressBit = 0x80;
inline constexpr std::uint8_t kMasterBit = 0x80;
inline constexpr std::uint8_t kBurstBit = 0x40;
inline constexpr std::uint8_t kPreamble = 0xFF;

struct Frame {
    FrameType type = FrameType::Request;
    Address address;
    std::uint8_t command = 0;
    // For replies the data starts with the response code and the field device status.
    std::uint8_t count = 0;
    std::array<std::uint8_t, kMaxData> bytes{};

    [[nodiscard]] std::span<const std::uint8_t> data() const { return {bytes.data(), count}; }
    // Appends; throws FrameError when the data would exceed 255 bytes.
    void append(std::span<const std::uint8_t> more);
    void append(std::uint8_t byte);
};

// A frame that cannot be read or built; the message names what was wrong.
class FrameError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A frame that the parser has checked (delimiter, byte count, check byte), read where it
// arrived: its data is a view into those bytes, not a copy. Valid while they are.
struct FrameView {
    FrameType type = FrameType::Request;
    Address address;
    std::uint8_t command = 0;
    std::span<const std::uint8_t> data;

    // The view of a frame already read; its data is the frame's own.
    static FrameView of(const Frame& frame);
};

// Builds one frame straight into a caller's bytes: preambles and header at once, then the
// data, then the byte count and the check byte, which is taken from the bytes as they are
// written instead of read back from `out`.
class FrameWriter {
  public:
    // Throws FrameError when `out` cannot hold the preambles, the header and the check byte.
    // Inline: a device writes one per answer, and the header is a handful of stores.
    FrameWriter(std::span<std::uint8_t> out, FrameType type, const Address& address,
                std::uint8_t command, int preambles = 0) {
        const std::size_t lead = preambles > 0 ? static_cast<std::size_t>(preambles) : 0;
        // Delimiter, address, command and byte count before the data; the check byte after it.
        const std::size_t header = address.isLong ? 8 : 4;
        if (out.size() < lead + header + 1) {
            tooSmall();
        }
        std::uint8_t* at = out.data();
        for (std::size_t i = 0; i < lead; ++i) {
            *at++ = kPreamble;
        }
        const auto flags = static_cast<std::uint8_t>((address.primaryMaster ? kMasterBit : 0) |
                                                     (address.burst ? kBurstBit : 0));
        std::uint8_t check = 0;
        const auto put = [&](std::uint8_t byte) {
            *at++ = byte;
            check ^= byte;
        };
        put(static_cast<std::uint8_t>((address.isLong ? kLongAddressBit : 0) |
                                      static_cast<std::uint8_t>(type)));
        if (address.isLong) {
            put(static_cast<std::uint8_t>(flags | (address.unique[0] & 0x3F)));
            for (std::size_t i = 1; i < 5; ++i) {
                put(address.unique[i]);
            }
        } else {
            put(static_cast<std::uint8_t>(flags | (address.polling & 0x3F)));
        }
        put(command);
        data_ = at + 1; // past the byte count, written by finish()
        lead_ = lead + header;
        room_ = std::min(kMaxData, out.size() - lead_ - 1);
        check_ = check;
        headerCheck_ = check;
    }

    // Data bytes written so far.
    [[nodiscard]] std::size_t count() const { return count_; }
    // Data bytes that still fit: the frame's 255 and `out`, whichever ends first.
    [[nodiscard]] std::size_t room() const { return room_ - count_; }
    // Throws FrameError when the data would exceed 255 bytes or `out`.
    void append(std::span<const std::uint8_t> more);
    void append(std::uint8_t byte);
    // For code that writes data in place: where the next data byte goes. After writing `n`
    // bytes (at most room()) the caller commits them with their bytes XORed (`check`).
    [[nodiscard]] std::uint8_t* next() const { return data_ + count_; }
    void commit(std::size_t n, std::uint8_t check) {
        count_ += n;
        check_ ^= check;
    }
    // Drops the data written so far (the header stays).
    void clear();
    // Writes the byte count and the check byte; returns the bytes of the whole frame, preambles
    // included.
    std::size_t finish() {
        // Every field read before the first store: a byte stored may alias the writer itself,
        // and the compiler would read them again.
        const std::size_t n = count_;
        std::uint8_t* const data = data_;
        const std::size_t length = lead_ + n + 1;
        const auto count = static_cast<std::uint8_t>(n);
        const auto check = static_cast<std::uint8_t>(check_ ^ count);
        data[-1] = count;
        data[n] = check;
        return length;
    }

  private:
    [[noreturn]] static void tooSmall();

    std::uint8_t* data_;
    std::size_t lead_; // bytes before the data: preambles, header, byte count
    std::size_t room_; // data bytes that fit
    std::size_t count_ = 0;
    std::uint8_t check_ = 0; // the header's and the data's bytes, XORed
    std::uint8_t headerCheck_ = 0;
};

// Writes the frame after `preambles` bytes 0xFF into `out` and returns the bytes written.
// Throws FrameError when `out` is too small.
std::size_t encode(const Frame& frame, int preambles, std::span<std::uint8_t> out);
std::vector<std::uint8_t> encode(const Frame& frame, int preambles = 0);

// The check byte: every byte from the delimiter to the last data byte, XORed.
std::uint8_t checkByte(std::span<const std::uint8_t> bytes);

// Reads exactly one frame, with or without leading preambles, and nothing after it.
Frame decode(std::span<const std::uint8_t> bytes);
// The same into a frame kept from one transaction to the next: its data bytes past the new
// count are not cleared. A frame that cannot be read leaves `out` unchanged.
void decode(std::span<const std::uint8_t> bytes, Frame& out);
// Reads and checks the frame as decode does, with the same messages, without copying its data.
FrameView parse(std::span<const std::uint8_t> bytes);

// For a byte stream that starts at a delimiter: the length of the whole frame once its
// header is complete, std::nullopt while more bytes are needed. Throws FrameError for a byte
// that cannot be a delimiter.
std::optional<std::size_t> frameLength(std::span<const std::uint8_t> fromDelimiter);

// "0x86" style, for messages and traces.
std::string hexByte(std::uint8_t byte);
std::string hex(std::span<const std::uint8_t> bytes);

} // namespace hart
