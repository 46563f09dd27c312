// A decoded icon image: what the identity members hand out as picture objects. The COM build
// hands out the platform's picture object made from the same icon resource instead.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace component {

struct Picture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    // Rows top to bottom, pixels as blue, green, red bytes.
    std::vector<std::uint8_t> pixels;
};

// Decodes the first image of an .ico file holding an uncompressed 24-bit bitmap. Anything
// else is refused with host::Error.
Picture decodeIcon(std::span<const std::uint8_t> ico);

} // namespace component
