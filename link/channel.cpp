/*
 * Gives Responder its two call forms over whichever function it holds. Each call goes straight to
 * the matching function when one is set, and otherwise converts between frames and bytes around
 * the other one. synchronized wraps both functions behind one shared lock.
 */
#include "link/channel.h"

#include <array>
#include <mutex>

namespace hartlink {

Responder Responder::wire(Wire answer) {
    Responder r;
    r.wire_ = std::move(answer);
    return r;
}

std::optional<hart::Frame> Responder::operator()(const hart::Frame& request) const {
    if (frames_) {
        return frames_(request);
    }
    // The reply is written with no preambles, so kMaxFrame bytes hold it; 0 written means no
    // answer.
    std::array<std::uint8_t, hart::kMaxFrame> out{};
    const std::size_t n = wire_(hart::FrameView::of(request), 0, out);
    if (n == 0) {
        return std::nullopt;
    }
    return hart::decode(std::span(out).first(n));
}

std::size_t Responder::operator()(const hart::FrameView& request, int preambles,
                                  std::span<std::uint8_t> out) const {
    if (wire_) {
        return wire_(request, preambles, out);
    }
    hart::Frame frame;
    frame.type = request.type;
    frame.address = request.address;
    frame.command = request.command;
    // Only type, address, command and data are carried over from the view.
    frame.append(request.data);
    const auto reply = frames_(frame);
    return reply ? hart::encode(*reply, preambles, out) : 0;
}

Responder Responder::synchronized() const {
    // One mutex is shared by both wrappers and every copy of the result, so frame calls and byte
    // calls also exclude each other.
    auto mutex = std::make_shared<std::mutex>();
    Responder r;
    if (frames_) {
        r.frames_ = [mutex, answer = frames_](const hart::Frame& request) {
            const std::lock_guard lock(*mutex);
            return answer(request);
        };
    }
    if (wire_) {
        r.wire_ = [mutex, answer = wire_](const hart::FrameView& request, int preambles,
                                          std::span<std::uint8_t> out) {
            const std::lock_guard lock(*mutex);
            return answer(request, preambles, out);
        };
    }
    return r;
}

} // namespace hartlink
