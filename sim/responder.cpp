#include "sim/responder.h"

#include <algorithm>
#include <array>

namespace sim {

Device& Gateway::add(std::unique_ptr<Device> device) {
    const std::lock_guard lock(mutex_);
    Device& d = *device;
    byLongAddress_[d.longAddress().unique] = &d;
    devices_.push_back(std::move(device));
    return d;
}

Device* Gateway::addressed(const hart::Address& address) {
    if (address.isLong) {
        auto unique = address.unique;
        unique[0] &= 0x3F; // without the master and burst bits
        const auto it = byLongAddress_.find(unique);
        return it != byLongAddress_.end() ? it->second : nullptr;
    }
    for (const auto& d : devices_) {
        if (d->addressedBy(address)) {
            return d.get();
        }
    }
    return nullptr;
}

std::optional<hart::Frame> Gateway::answer(const hart::Frame& request) {
    std::array<std::uint8_t, hart::kMaxFrame> wire{};
    const std::size_t n = answer(hart::FrameView::of(request), 0, wire);
    if (n == 0) {
        return std::nullopt;
    }
    return hart::decode(std::span(wire).first(n));
}

std::size_t Gateway::answer(const hart::FrameView& request, int preambles,
                            std::span<std::uint8_t> out) {
    const std::lock_guard lock(mutex_);
    if (request.address.isBroadcast()) {
        // Every device hears it; only the one it asks for (by tag) answers.
        for (const auto& d : devices_) {
            if (const std::size_t n = d->answer(request, preambles, out); n != 0) {
                return n;
            }
        }
        return 0;
    }
    Device* d = addressed(request.address);
    return d != nullptr ? d->answer(request, preambles, out) : 0;
}

hartlink::Responder Gateway::responder() {
    return hartlink::Responder::wire(
        [this](const hart::FrameView& request, int preambles, std::span<std::uint8_t> out) {
            return answer(request, preambles, out);
        });
}

hartlink::Responder responderFor(Device& device) {
    // Copies of the responder share one lock, so that a server may answer from any thread.
    auto lock = std::make_shared<std::mutex>();
    return hartlink::Responder::wire([&device, lock](const hart::FrameView& request, int preambles,
                                                     std::span<std::uint8_t> out) {
        const std::lock_guard guard(*lock);
        return device.answer(request, preambles, out);
    });
}

hart::Frame LocalChannel::transact(const hart::Frame& request) {
    // Both frames in their byte form, as on a wire with preambles: the request is read where it
    // was written and the device writes its reply straight into the bytes the master reads.
    std::vector<std::uint8_t> asked(static_cast<std::size_t>(std::max(preambles_, 0)) +
                                    hart::kMaxFrame);
    std::array<std::uint8_t, hart::kDefaultPreambles + hart::kMaxFrame> answered{};
    try {
        const std::size_t sent = hart::encode(request, preambles_, asked);
        const std::size_t n = responder_(hart::parse(std::span(asked).first(sent)),
                                         hart::kDefaultPreambles, answered);
        if (n == 0) {
            throw hartlink::LinkError("no device answers at this address");
        }
        return hart::decode(std::span(answered).first(n));
    } catch (const hart::FrameError& e) {
        throw hartlink::LinkError(e.what());
    }
}

LocalSimulator::LocalSimulator()
    : device(std::make_unique<Device>(Definitions::fromComponent())),
      channel(responderFor(*device)) {}

} // namespace sim
