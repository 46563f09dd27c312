// The identity's icons as PNG images for the device browser: an uncompressed PNG (stored
// deflate blocks) is a few kilobytes for an icon and needs no compression library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "component/picture.h"

namespace tool {

// An 8-bit RGB PNG of the picture (its pixels are blue, green, red, rows top to bottom).
std::vector<std::uint8_t> encodePng(const component::Picture& picture);

// Base64 text (RFC 4648, with padding), for data: URLs.
std::string base64(std::string_view bytes);

} // namespace tool
