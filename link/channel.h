// The seam between the host's side of HART and the wire: a master sends one request frame and
// gets the device's reply frame; a device answers one request frame. Transports (HART-IP over
// TCP or UDP, a serial modem) and the in-process simulated transmitter all meet here.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "hart/frame.h"

namespace hartlink {

// A transport failure (timeout, peer closed, HART-IP error answer, malformed reply); the
// message names what was wrong. Nothing in the cache or the device has changed.
class LinkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The master's side of a connection to one or more devices.
class Channel {
  public:
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    virtual ~Channel() = default;
    // Sends a request frame and returns the reply frame addressed to the same device, or
    // throws LinkError.
    virtual hart::Frame transact(const hart::Frame& request) = 0;
    // Preambles to send before requests on a wire that carries them.
    virtual void setRequestPreambles(int /*count*/) {}

    // The device this connection was opened for (chosen in the device URL); hosts address
    // their frames to it. Polling address 0 unless chosen otherwise.
    [[nodiscard]] const hart::Address& target() const { return target_; }
    void setTarget(const hart::Address& address) { target_ = address; }

  private:
    hart::Address target_ = hart::Address::shortForm(0);
};

// The device's side: the reply to one request frame, or nothing (not addressed to it). Made
// from a function of frames, or (Responder::wire) from one that reads the request where it
// arrived and writes its reply straight into the transport's bytes, as the simulated devices
// do; either kind is asked either way, so that transports ask for bytes and tests for frames.
class Responder {
  public:
    using Frames = std::function<std::optional<hart::Frame>(const hart::Frame& request)>;
    // Writes the reply after `preambles` preambles into `out` (room for preambles +
    // hart::kMaxFrame bytes) and returns its bytes; 0: no answer.
    using Wire = std::function<std::size_t(const hart::FrameView& request, int preambles,
                                           std::span<std::uint8_t> out)>;

    Responder() = default;
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Responder> &&
             std::is_invocable_r_v<std::optional<hart::Frame>, F&, const hart::Frame&>)
        Responder(F answer)
        : frames_(std::move(answer)) {} // NOLINT(google-explicit-constructor)
    static Responder wire(Wire answer);

    std::optional<hart::Frame> operator()(const hart::Frame& request) const;
    std::size_t operator()(const hart::FrameView& request, int preambles,
                           std::span<std::uint8_t> out) const;
    // The same responder with every call made under one lock, so that several servers may ask
    // from their own threads.
    [[nodiscard]] Responder synchronized() const;

  private:
    Frames frames_;
    Wire wire_;
};

} // namespace hartlink
