// Ends a server on a signal: while alive, SIGINT and SIGTERM (or the signals given) request a
// stop on the stop source that serveHartIp and serveSerial watch, instead of killing the
// process half way through writing a capture file.
#pragma once

#include <initializer_list>
#include <memory>
#include <stop_token>

namespace hartlink {

class StopOnSignals {
  public:
    explicit StopOnSignals(std::stop_source source, std::initializer_list<int> signals = {});
    ~StopOnSignals(); // restores the signals' previous handling
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hartlink
