/*
 * Builds a PNG file in memory from a component picture, and base64 text for embedding it.
 * encodePng reorders the picture's blue-green-red pixels into RGB rows, each led by a filter byte.
 * zlibStored wraps the rows in stored deflate blocks with an Adler-32 trailer, and chunk frames
 * each piece with its length and CRC-32. put32 writes every multi-byte field big-endian; base64
 * stands apart from the rest.
 */
#include "png.h"

#include <array>

namespace tool {

namespace {

// The CRC-32 lookup table is built at compile time, with one entry per possible byte value.
constexpr std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1U) : c >> 1U;
        }
        table[n] = c;
    }
    return table;
}
constexpr auto kCrcTable = crcTable();

// An empty range yields 0, since the start value and the final inversion cancel.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFU;
    for (std::size_t i = 0; i < size; ++i) {
        c = kCrcTable[(c ^ data[i]) & 0xFFU] ^ (c >> 8U);
    }
    return c ^ 0xFFFFFFFFU;
}

// Writes the most significant byte first: 0x00000102 becomes 00 00 01 02.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> static_cast<unsigned>(shift)));
    }
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type,
           const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length, which is why start is taken after the
    // length is written.
    put32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    // The stored length field has 16 bits, so 70000 raw bytes give one block of 65535 and a final
    // block of 4465.
    constexpr std::size_t kBlock = 65535;
    std::size_t at = 0;
    // do/while, so empty input still yields one final block of length 0.
    do {
        const std::size_t n = std::min(kBlock, raw.size() - at);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(n & 0xFFU));
        out.push_back(static_cast<std::uint8_t>(n >> 8U));
        out.push_back(static_cast<std::uint8_t>(~n & 0xFFU));
        out.push_back(static_cast<std::uint8_t>((~n >> 8U) & 0xFFU));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // The trailer is the Adler-32 of the uncompressed bytes, reduced at every byte so neither sum
    // overflows.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521U;
        b = (b + a) % 65521U;
    }
    put32(out, (b << 16U) | a);
    return out;
}

} // namespace

std::vector<std::uint8_t> encodePng(const component::Picture& picture) {
    const auto width = static_cast<std::size_t>(picture.width);
    const auto height = static_cast<std::size_t>(picture.height);
    std::vector<std::uint8_t> raw;
    // Each row is one filter byte plus three bytes per pixel, so a 2 by 1 picture needs 7 raw
    // bytes.
    raw.reserve(height * (1 + width * 3));
    for (std::size_t y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t at = (y * width + x) * 3;
            // A pixel whose bytes lie past the buffer's end is written black, so the image keeps
            // its declared size.
            if (at + 2 >= picture.pixels.size()) {
                raw.insert(raw.end(), {0, 0, 0}); // a short pixel buffer shows black
                continue;
            }
            raw.push_back(picture.pixels[at + 2]);
            raw.push_back(picture.pixels[at + 1]);
            raw.push_back(picture.pixels[at]);
        }
    }
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", zlibStored(raw));
    chunk(out, "IEND", {});
    return out;
}

std::string base64(std::string_view bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            v = (v << 8U) | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // A group of n bytes gives n + 1 digits and pads the rest: "M" gives two digits and
            // "==", "Ma" gives three and "=".
            out.push_back(k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3FU] : '=');
        }
    }
    return out;
}

} // namespace tool
