/*
 * Hunts for two 0xFF preambles, then collects from the delimiter on until frameLength says the
 * frame is whole, and decodes it.
 */
#include "link/serial_framer.h"

namespace hartlink {

std::optional<FrameAssembler::Result> FrameAssembler::feed(std::uint8_t byte) {
    if (count_ == 0) {
        if (byte == 0xFF) {
            preambles_ = std::min(preambles_ + 1, kPreamblesNeeded);
            return std::nullopt;
        }
        // A non-0xFF byte after fewer preambles is noise; after enough of them it is the
        // delimiter.
        if (preambles_ < kPreamblesNeeded) {
            preambles_ = 0; // noise between frames
            return std::nullopt;
        }
        preambles_ = 0;
    }
    frame_[count_++] = byte;
    const std::span<const std::uint8_t> bytes(frame_.data(), count_);
    try {
        const auto length = hart::frameLength(bytes);
        if (!length || count_ < *length) {
            return std::nullopt;
        }
        reset();
        return Result{hart::decode(bytes), {}};
    } catch (const hart::FrameError& e) {
        // A bad header or frame is reported once, then hunting starts again.
        reset();
        return Result{std::nullopt, e.what()};
    }
}

void FrameAssembler::reset() {
    count_ = 0;
    preambles_ = 0;
}

} // namespace hartlink
