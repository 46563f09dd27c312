#include "sim/responder.h"

namespace sim {

Device& Gateway::add(std::unique_ptr<Device> device) {
    const std::lock_guard lock(mutex_);
    Device& d = *device;
    byLongAddress_[d.longAddress().unique] = &d;
    devices_.push_back(std::move(device));
    return d;
}

std::optional<hart::Frame> Gateway::answer(const hart::Frame& request) {
    const std::lock_guard lock(mutex_);
    if (request.address.isLong) {
        auto unique = request.address.unique;
        unique[0] &= 0x3F; // without the master and burst bits
        const auto it = byLongAddress_.find(unique);
        return it != byLongAddress_.end() ? it->second->answer(request) : std::nullopt;
    }
    for (const auto& d : devices_) {
        if (d->addressedBy(request.address)) {
            return d->answer(request);
        }
    }
    return std::nullopt;
}

hartlink::Responder Gateway::responder() {
    return [this](const hart::Frame& request) { return answer(request); };
}

hartlink::Responder responderFor(Device& device) {
    // Copies of the responder share one lock, so that a server may answer from any thread.
    auto lock = std::make_shared<std::mutex>();
    return [&device, lock](const hart::Frame& request) {
        const std::lock_guard guard(*lock);
        return device.answer(request);
    };
}

hart::Frame LocalChannel::transact(const hart::Frame& request) {
    try {
        const auto reply = responder_(hart::decode(hart::encode(request, preambles_)));
        if (!reply) {
            throw hartlink::LinkError("no device answers at this address");
        }
        return hart::decode(hart::encode(*reply, hart::kDefaultPreambles));
    } catch (const hart::FrameError& e) {
        throw hartlink::LinkError(e.what());
    }
}

LocalSimulator::LocalSimulator()
    : device(std::make_unique<Device>(Definitions::fromComponent())),
      channel(responderFor(*device)) {}

} // namespace sim
