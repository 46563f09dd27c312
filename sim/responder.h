// The simulated transmitter as the link sees it: a responder for one device, a gateway that
// routes requests to many devices by address, and an in-process channel for the URL "sim".
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "link/channel.h"
#include "sim/device.h"

namespace sim {

// Devices behind one gateway, each answering at its own long address (and polling address).
class Gateway {
  public:
    Device& add(std::unique_ptr<Device> device);
    [[nodiscard]] std::size_t size() const { return devices_.size(); }
    Device& device(std::size_t i) { return *devices_.at(i); }
    // The answer of the addressed device, or nothing. Safe to call from several threads.
    std::optional<hart::Frame> answer(const hart::Frame& request);
    // The same written in place, as Device::answer does; 0: no device answers.
    std::size_t answer(const hart::FrameView& request, int preambles, std::span<std::uint8_t> out);
    [[nodiscard]] hartlink::Responder responder();

  private:
    Device* addressed(const hart::Address& address);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::map<std::array<std::uint8_t, 5>, Device*> byLongAddress_;
};

// A responder for one device (the caller keeps the device alive); safe to call from several
// threads.
hartlink::Responder responderFor(Device& device);

// A master's channel to a responder in the same process. Frames go through their byte form
// both ways, so that the framing is exercised as on a wire.
class LocalChannel final : public hartlink::Channel {
  public:
    explicit LocalChannel(hartlink::Responder responder) : responder_(std::move(responder)) {}
    hart::Frame transact(const hart::Frame& request) override;
    void setRequestPreambles(int count) override { preambles_ = count; }

  private:
    hartlink::Responder responder_;
    int preambles_ = hart::kDefaultPreambles;
};

// The in-process simulated transmitter of the URL "sim": one device with the factory
// settings, and the channel to it.
struct LocalSimulator {
    LocalSimulator();
    std::unique_ptr<Device> device;
    LocalChannel channel;
};

} // namespace sim
