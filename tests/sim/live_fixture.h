// A substitute host talking to a simulated transmitter in the same process.
#pragma once

#include <memory>

#include "sim/responder.h"
#include "substitute/host.h"
#include "substitute/live_link.h"

namespace live {

inline std::shared_ptr<const sim::Definitions> definitions() {
    static const auto defs = sim::Definitions::fromComponent();
    return defs;
}

struct Bench {
    Bench() : device(definitions()), channel(sim::responderFor(device)) {
        device.clock = [this] { return seconds; };
        host.load();
        host.attach(channel, device.longAddress());
    }
    substitute::LiveLink& link() { return *host.link(); }
    double seconds = 0;
    sim::Device device;
    sim::LocalChannel channel;
    substitute::Host host;
};

} // namespace live
