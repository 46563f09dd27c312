// Blocking I/O with a deadline on top of Asio's asynchronous operations: start the operation,
// run the io_context for at most the timeout, and cancel what has not finished. The masters'
// channels are synchronous (one transaction at a time) and use this for every read and write.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstddef>
#include <optional>

namespace hartlink::io {

struct Outcome {
    bool finished = false; // false: the deadline passed and the operation was cancelled
    asio::error_code error;
    std::size_t bytes = 0;
};

// `start(handler)` starts one asynchronous operation on `io` whose handler takes
// (error_code, size_t); `cancel()` cancels it. Returns once it finished or was cancelled.
// With no time left nothing is started and the outcome is a timeout: a read started then
// would take whatever is already waiting at once, and a loop that reads until its answer
// comes would never see its deadline while a peer keeps sending something else.
template <typename Start, typename Cancel>
Outcome runFor(asio::io_context& io, std::chrono::steady_clock::duration timeout, Start&& start,
               Cancel&& cancel) {
    Outcome out;
    if (timeout <= std::chrono::steady_clock::duration::zero()) {
        out.error = asio::error::timed_out;
        return out;
    }
    std::optional<asio::error_code> done;
    start([&](const asio::error_code& ec, std::size_t n) {
        done = ec;
        out.bytes = n;
    });
    io.restart();
    io.run_for(timeout);
    if (!done) {
        cancel();
        io.restart();
        io.run(); // lets the cancelled handler run; nothing else is pending
        if (done && !*done) {
            out.finished = true; // it completed just as the deadline passed
            return out;
        }
        out.error = asio::error::timed_out;
        return out;
    }
    out.finished = true;
    out.error = *done;
    return out;
}

} // namespace hartlink::io
