/*
 * Turns the bytes of an .ico file into a Picture. It reads the icon directory, follows the first
 * entry's offset to its bitmap header, and copies the pixel rows top to bottom. Every header read
 * goes through le, which checks bounds first, and a single check of the last pixel byte guards the
 * row copies, so truncated input ends in host::Error.
 */
#include "component/picture.h"

#include "host/error.h"

namespace component {

namespace {
// Reads n bytes starting at `at` as a little-endian number; for example, bytes 28 00 00 00 (hex)
// read with n = 4 give 40.
std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
    if (at + n > b.size()) {
        throw host::Error(host::kFail, u"Icon data is truncated");
    }
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    }
    return v;
}
} // namespace

Picture decodeIcon(std::span<const std::uint8_t> ico) {
    // The reserved field must be 0, the type 1 and the count at least 1. Only the first directory
    // entry is used, and its image offset sits at byte 18: the 6-byte header plus 12 bytes into
    // the entry.
    if (le(ico, 0, 2) != 0 || le(ico, 2, 2) != 1 || le(ico, 4, 2) < 1) {
        throw host::Error(host::kFail, u"Not an icon file");
    }
    const std::uint32_t offset = le(ico, 18, 4);
    const std::uint32_t headerSize = le(ico, offset, 4);
    const auto width = static_cast<int>(le(ico, offset + 4, 4));
    const auto height = static_cast<int>(le(ico, offset + 8, 4)) / 2; // XOR and AND masks
    const auto bits = static_cast<int>(le(ico, offset + 14, 2));
    if (headerSize != 40 || bits != 24 || le(ico, offset + 16, 4) != 0 || width <= 0 ||
        height <= 0 || width > 256 || height > 256) {
        throw host::Error(host::kFail, u"Only uncompressed 24-bit icons are supported");
    }
    // Each row is padded to a multiple of four bytes: width 32 gives 96, while width 33 gives 99,
    // rounded up to 100.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t data = offset + headerSize;
    // If the last byte of the bottom stored row is inside the span, every row copied below is too.
    le(ico, data + stride * static_cast<std::size_t>(height) - 1, 1); // bounds check
    Picture picture{width, height, bits, {}};
    picture.pixels.reserve(static_cast<std::size_t>(width * height * 3));
    for (int row = height - 1; row >= 0; --row) { // bitmaps are stored bottom-up
        const std::size_t start = data + stride * static_cast<std::size_t>(row);
        picture.pixels.insert(picture.pixels.end(),
                              ico.begin() + static_cast<std::ptrdiff_t>(start),
                              ico.begin() + static_cast<std::ptrdiff_t>(start) + width * 3);
    }
    return picture;
}

} // namespace component
