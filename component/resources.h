// The icon files of resources/, built into the component (the core reads no file).
#pragma once

#include <cstdint>
#include <span>

namespace component::resources {

std::span<const std::uint8_t> manufacturerIcon(); // 32 x 32, 24 bits per pixel
std::span<const std::uint8_t> deviceIcon();       // 48 x 48, 24 bits per pixel

} // namespace component::resources
