/*
 * Watches the chosen signals on a thread running its own asio loop and turns the first one into a
 * stop request.
 */
#include "link/signals.h"

#include <asio.hpp>
#include <csignal>
#include <thread>
#include <vector>

namespace hartlink {

struct StopOnSignals::Impl {
    asio::io_context io;
    asio::signal_set signals{io};
    std::thread thread;
};

StopOnSignals::StopOnSignals(std::stop_source source, std::initializer_list<int> signals)
    : impl_(std::make_unique<Impl>()) {
    const std::vector<int> wanted =
        signals.size() == 0 ? std::vector<int>{SIGINT, SIGTERM} : std::vector<int>(signals);
    for (const int s : wanted) {
        impl_->signals.add(s);
    }
    // Armed once: a failed wait requests nothing, and the wait is not re-armed after the first
    // signal.
    impl_->signals.async_wait([source](const asio::error_code& ec, int) mutable {
        if (!ec) {
            source.request_stop();
        }
    });
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

// Stopping the loop first lets join return.
StopOnSignals::~StopOnSignals() {
    impl_->io.stop();
    impl_->thread.join();
}

} // namespace hartlink
