// A small stand-in transmitter for the transport tests: answers commands 0, 1, 2, 3, 11, 12,
// 13, 15, 16 and 18 with fixed data at its own polling and long address, so that the link
// can be tested without the simulated transmitter.
#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "hart/frame.h"
#include "link/channel.h"

namespace linktest {

using Bytes = std::vector<std::uint8_t>;

// Packs upper-case ASCII six bits a character, four characters in three bytes.
inline Bytes packAscii(std::string_view text, std::size_t bytes) {
    // Holds bytes / 3 * 4 characters, so 6 bytes take 8 characters and 24 take 32. Shorter text is
    // padded with spaces and longer text is cut. Masking with 0x3F keeps the low six bits, so 'A'
    // becomes 1 and a space stays 0x20.
    Bytes out(bytes, 0);
    for (std::size_t i = 0; i < bytes / 3 * 4; ++i) {
        const auto c = static_cast<std::uint8_t>((i < text.size() ? text[i] : ' ') & 0x3F);
        // Character i starts at bit i * 6, counted from the top bit of out[0]. Its bit b lands at
        // position bit + 5 - b, set as 0x80 >> (at % 8) in byte at / 8; character 1 therefore
        // spans the last two bits of byte 0 and the first four of byte 1.
        const std::size_t bit = i * 6;
        for (int b = 5; b >= 0; --b) {
            if ((c >> b) & 1) {
                const std::size_t at = bit + static_cast<std::size_t>(5 - b);
                out[at / 8] |= static_cast<std::uint8_t>(0x80 >> (at % 8));
            }
        }
    }
    return out;
}

// Appends the float's bits most significant byte first, via bit_cast rather than a pointer cast.
inline void putFloat(Bytes& out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
}

// A callable responder. Only tagDescriptorDate changes, through command 18, and command 13 reads
// it back.
struct TestDevice {
    std::uint8_t polling = 0;
    std::array<std::uint8_t, 3> deviceId{0x12, 0x34, 0x56};
    // Packed tag (6 bytes), packed descriptor (12) and three more bytes: 21 bytes, the length
    // command 18 requires and whose first 6 command 11 compares.
    Bytes tagDescriptorDate = [] {
        Bytes b = packAscii("PT-101", 6);
        const Bytes d = packAscii("TEST DEVICE", 12);
        b.insert(b.end(), d.begin(), d.end());
        b.insert(b.end(), {13, 12, 126});
        return b;
    }();
    static constexpr std::uint16_t kExpandedType = 0xE123;

    // The first byte keeps only six bits of the expanded type's high byte, so 0xE1 becomes 0x21
    // and the id is 21 23 12 34 56. That is 6 + 32 = 38 bits.
    [[nodiscard]] std::array<std::uint8_t, 5> unique() const {
        return {static_cast<std::uint8_t>((kExpandedType >> 8) & 0x3F),
                static_cast<std::uint8_t>(kExpandedType & 0xFF), deviceId[0], deviceId[1],
                deviceId[2]};
    }

    [[nodiscard]] Bytes identity() const {
        return {254,
                kExpandedType >> 8,
                kExpandedType & 0xFF,
                5,
                7,
                1,
                4,
                0x18,
                0,
                deviceId[0],
                deviceId[1],
                deviceId[2],
                5,
                4,
                0x00,
                0x07,
                0,
                0x60,
                0x8D,
                0x60,
                0x8D,
                1};
    }

    std::optional<hart::Frame> operator()(const hart::Frame& request) {
        // A long address of all zeros is answered only for command 11, and then only when the tag
        // matches.
        const bool broadcast =
            request.address.isLong && request.address.unique == std::array<std::uint8_t, 5>{};
        const bool mine = request.address.isLong ? request.address.unique == unique()
                                                 : request.address.polling == polling;
        if (!mine && !(broadcast && request.command == 11)) {
            return std::nullopt;
        }
        hart::Frame reply;
        reply.type = hart::FrameType::Reply;
        // The reply keeps the request's address and command.
        reply.address = request.address;
        reply.command = request.command;
        Bytes data;
        std::uint8_t code = 0;
        switch (request.command) {
        case 0:
            data = identity();
            break;
        case 11:
            // The length check runs first, so fewer than six data bytes never reach the comparison
            // with the stored tag.
            if (request.count < 6 || !std::equal(request.bytes.begin(), request.bytes.begin() + 6,
                                                 tagDescriptorDate.begin())) {
                return std::nullopt; // another device's tag: silence
            }
            data = identity();
            break;
        case 1:
            data = {12};
            putFloat(data, 101.325F);
            break;
        case 2:
            putFloat(data, 12.5F);
            putFloat(data, 53.125F);
            break;
        case 3:
            putFloat(data, 12.5F);
            data.push_back(12);
            putFloat(data, 101.325F);
            for (const float v : {23.5F, 24.0F, 25.0F}) { // SV, TV, QV in degrees Celsius
                data.push_back(32);
                putFloat(data, v);
            }
            break;
        case 12:
            data = packAscii("HELLO FROM THE BENCH", 24);
            break;
        case 13:
            data = tagDescriptorDate;
            break;
        case 15:
            data = {0, 0, 12};
            putFloat(data, 200.0F);
            putFloat(data, 0.0F);
            putFloat(data, 0.4F);
            data.insert(data.end(), {0, 250, 0});
            break;
        case 16:
            data = {0x01, 0x02, 0x03};
            break;
        case 18:
            // With fewer than 21 bytes the reply carries code 5 and no data, and the stored tag
            // stays unchanged.
            if (request.count < 21) {
                code = 5; // too few data bytes
                break;
            }
            // Stores exactly the first 21 request bytes, which replace what commands 11 and 13 use
            // from then on.
            tagDescriptorDate.assign(request.bytes.begin(), request.bytes.begin() + 21);
            data = tagDescriptorDate;
            break;
        default:
            code = 64; // command not implemented
        }
        // Code and status always come first, even with empty data, which is why callers read data
        // from bytes[2].
        reply.append(code);
        reply.append(std::uint8_t{0}); // device status
        reply.append(data);
        return reply;
    }
};

// Several devices on one link; the first that takes the request answers.
inline hartlink::Responder fleet(std::vector<TestDevice>& devices) {
    // Captures the vector by reference, so it must outlive the responder; earlier devices take
    // precedence on a shared address.
    return [&devices](const hart::Frame& request) -> std::optional<hart::Frame> {
        for (auto& d : devices) {
            if (auto reply = d(request)) {
                return reply;
            }
        }
        return std::nullopt;
    };
}

// Builds a frame to the given address, short-form polling address 0 by default, with data appended
// after the command.
inline hart::Frame request(std::uint8_t command,
                           const hart::Address& to = hart::Address::shortForm(0),
                           const Bytes& data = {}) {
    hart::Frame f;
    f.address = to;
    f.command = command;
    f.append(data);
    return f;
}

} // namespace linktest
