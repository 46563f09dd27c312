// A pseudo-terminal pair for serial tests: the channel opens the terminal side by its path,
// the test plays the modem line on the other side, answering each request frame with
// scripted bytes (possibly late, garbled or none at all).
#pragma once

#include <asio.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <pty.h>
#include <thread>
#include <unistd.h>

#include "link/serial_framer.h"
#include "test_device.h"

namespace linktest {

struct LineReaction {
    Bytes send; // written as is (include preambles)
    std::chrono::milliseconds delay{0};
};

class PtyLine {
  public:
    using Script = std::function<LineReaction(const hart::Frame& request)>;

    explicit PtyLine(Script script) : script_(std::move(script)), line_(io_), timer_(io_) {
        int master = -1;
        int slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        path_ = ::ttyname(slave);
        slave_ = slave; // kept open so the line stays up between the channel's opens
        line_.assign(master);
        read();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~PtyLine() {
        io_.stop();
        thread_.join();
        ::close(slave_);
    }
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] int requests() const { return requests_.load(); }
    // Every byte the channel has sent so far.
    [[nodiscard]] Bytes received() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    // Bytes for the device's side to write unasked (noise, echoes).
    void write(const Bytes& bytes) {
        asio::post(io_, [this, bytes] { asio::write(line_, asio::buffer(bytes)); });
    }
    // Writes `bytes` unasked again and again, as fast as the line takes them, for `duration`:
    // a line that is never quiet. (Asynchronously, so that stopping never waits for a reader.)
    void flood(const Bytes& bytes, std::chrono::milliseconds duration) {
        auto shared = std::make_shared<const Bytes>(bytes);
        const auto until = std::chrono::steady_clock::now() + duration;
        asio::post(io_, [this, shared, until] { floodOnce(shared, until); });
    }

  private:
    void read() {
        line_.async_read_some(asio::buffer(in_), [this](const asio::error_code& ec, std::size_t n) {
            if (ec) {
                return;
            }
            {
                const std::lock_guard lock(mutex_);
                received_.insert(received_.end(), in_.begin(),
                                 in_.begin() + static_cast<std::ptrdiff_t>(n));
            }
            for (std::size_t i = 0; i < n; ++i) {
                auto result = assembler_.feed(in_[i]);
                if (result && result->frame && result->frame->type == hart::FrameType::Request) {
                    ++requests_;
                    answer(script_(*result->frame));
                }
            }
            read();
        });
    }
    void floodOnce(const std::shared_ptr<const Bytes>& bytes,
                   std::chrono::steady_clock::time_point until) {
        if (std::chrono::steady_clock::now() >= until) {
            return;
        }
        asio::async_write(line_, asio::buffer(*bytes),
                          [this, bytes, until](const asio::error_code& ec, std::size_t) {
                              if (!ec) {
                                  floodOnce(bytes, until);
                              }
                          });
    }
    void answer(LineReaction r) {
        auto bytes = std::make_shared<Bytes>(std::move(r.send));
        timer_.expires_after(r.delay);
        timer_.async_wait([this, bytes](const asio::error_code& ec) {
            if (!ec && !bytes->empty()) {
                asio::write(line_, asio::buffer(*bytes));
            }
        });
    }

    Script script_;
    asio::io_context io_;
    asio::posix::stream_descriptor line_;
    asio::steady_timer timer_;
    std::array<std::uint8_t, 256> in_{};
    hartlink::FrameAssembler assembler_;
    std::string path_;
    int slave_ = -1;
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    Bytes received_;
    std::thread thread_;
};

} // namespace linktest
