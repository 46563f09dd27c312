// The verbs that talk to a transmitter (--device URL): identity, read, write, upload,
// download, monitor, run and tree against the device, and frame (offline layouts).
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "link/connect.h"
#include "session.h"

namespace tool {

class Verbs;

class DeviceVerbs {
  public:
    // Adds --device, --polling, --verbose and the device verbs to the program; `options` gets the
    // hook that attaches the device to every host the tool opens.
    DeviceVerbs(Verbs& verbs, Options& options);
    ~DeviceVerbs();
    DeviceVerbs(const DeviceVerbs&) = delete;
    DeviceVerbs& operator=(const DeviceVerbs&) = delete;
    // Runs a device verb when one was given (or identity with --device); nothing otherwise.
    std::optional<int> dispatch();
    [[nodiscard]] bool connected() const { return !url_.empty(); }
    [[nodiscard]] const std::string& url() const { return url_; }
    // Another device URL (scan's) with the pre-shared key options of the command line.
    [[nodiscard]] hartlink::DeviceUrl keyed(const std::string& url) const;

  private:
    struct State;
    std::unique_ptr<State> s_;
    std::string url_;
};

} // namespace tool
