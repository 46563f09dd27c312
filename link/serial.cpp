#include "link/serial.h"

#include <asio.hpp>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>

#include "link/io_wait.h"
#include "link/serial_framer.h"

namespace hartlink {
namespace {

using Clock = std::chrono::steady_clock;

// The longest a reply can take once it has started: 20 preambles and a full frame at about
// 9.2 ms per character, with room to spare.
constexpr std::chrono::milliseconds kLongestFrame{3000};

// Opens `path` as a HART modem port: 1200 baud, 8 data bits, odd parity, 1 stop bit.
void openPort(asio::serial_port& port, const std::string& path) {
    asio::error_code ec;
    port.open(path, ec);
    if (ec) {
        throw LinkError("cannot open serial port " + path + ": " + ec.message());
    }
    using Port = asio::serial_port_base;
    port.set_option(Port::baud_rate(1200), ec);
    if (!ec) {
        port.set_option(Port::character_size(8), ec);
    }
    if (!ec) {
        port.set_option(Port::parity(Port::parity::odd), ec);
    }
    if (!ec) {
        port.set_option(Port::stop_bits(Port::stop_bits::one), ec);
    }
    if (!ec) {
        port.set_option(Port::flow_control(Port::flow_control::none), ec);
    }
    if (ec) {
        throw LinkError("cannot set up serial port " + path + " (1200 baud, 8O1): " + ec.message());
    }
}

void write(asio::io_context& io, asio::serial_port& port, std::span<const std::uint8_t> bytes,
           const std::string& path) {
    const auto r = io::runFor(
        io, kLongestFrame,
        [&](auto handler) {
            asio::async_write(port, asio::buffer(bytes.data(), bytes.size()), handler);
        },
        [&] {
            asio::error_code ignored;
            port.cancel(ignored);
        });
    if (!r.finished || r.error) {
        throw LinkError("cannot write to serial port " + path + ": " +
                        (r.finished ? r.error.message() : std::string("timed out")));
    }
}

// Reads what has arrived within `timeout` into `buffer`; 0 bytes on timeout.
std::size_t readSome(asio::io_context& io, asio::serial_port& port, std::span<std::uint8_t> buffer,
                     Clock::duration timeout, const std::string& path) {
    const auto r = io::runFor(
        io, timeout,
        [&](auto handler) {
            port.async_read_some(asio::buffer(buffer.data(), buffer.size()), handler);
        },
        [&] {
            asio::error_code ignored;
            port.cancel(ignored);
        });
    if (!r.finished) {
        return 0;
    }
    if (r.error) {
        throw LinkError("cannot read from serial port " + path + ": " + r.error.message());
    }
    return r.bytes;
}

} // namespace

struct SerialChannel::Impl {
    std::string path;
    SerialOptions options;
    asio::io_context io;
    asio::serial_port port{io};
    FrameAssembler assembler;

    void setRts(bool on) {
        int bits = TIOCM_RTS;
        if (::ioctl(port.native_handle(), on ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
            throw LinkError("cannot control RTS on " + path + " (" + (on ? "key" : "release") +
                            "): " + std::strerror(errno));
        }
    }

    hart::Frame once(const hart::Frame& request) {
        // Whatever arrived since the last transaction (late replies, noise) is stale.
        ::tcflush(port.native_handle(), TCIFLUSH);
        assembler.reset();
        std::array<std::uint8_t, 64 + hart::kMaxFrame> wire{};
        const auto n = hart::encode(request, options.preambles, wire);
        if (options.rts) {
            setRts(true);
        }
        try {
            write(io, port, std::span(wire).first(n), path);
            ::tcdrain(port.native_handle()); // RTS stays keyed until the last bit is out
        } catch (...) {
            if (options.rts) {
                setRts(false);
            }
            throw;
        }
        if (options.rts) {
            setRts(false);
        }
        return readReply();
    }

    // Waits for the reply until the reply timeout; a frame that has begun by then may finish,
    // each next byte within the gap timeout. Our own request (some modems hear it), burst
    // frames, other stations' frames and noise are passed over, and they cannot keep the
    // master waiting past the reply timeout, however long they go on.
    hart::Frame readReply() {
        const auto replyBy = Clock::now() + options.replyTimeout;
        const auto giveUpBy = replyBy + kLongestFrame;
        std::array<std::uint8_t, 64> chunk{};
        std::size_t passedOver = 0; // bytes of frames and noise that were not the reply
        for (;;) {
            const auto now = Clock::now();
            const bool inFrame = assembler.collected() > 0;
            if (inFrame && now >= giveUpBy) {
                throw RetryableError("reply on " + path + " never ended");
            }
            const auto deadline = inFrame ? std::min(now + options.gapTimeout, giveUpBy) : replyBy;
            const auto got = readSome(io, port, chunk, deadline - now, path);
            if (got == 0) {
                if (inFrame) {
                    throw RetryableError("gap timeout on " + path + ": the reply stopped after " +
                                         std::to_string(assembler.collected()) + " frame bytes");
                }
                throw RetryableError("no reply on " + path + " within " +
                                     std::to_string(options.replyTimeout.count()) + " ms" +
                                     (passedOver == 0
                                          ? std::string()
                                          : ", other traffic only (" + std::to_string(passedOver) +
                                                " bytes passed over)"));
            }
            for (std::size_t i = 0; i < got; ++i) {
                auto result = assembler.feed(chunk[i]);
                if (!result) {
                    continue;
                }
                if (!result->frame) {
                    throw RetryableError("garbled reply on " + path + ": " + result->error);
                }
                if (result->frame->type == hart::FrameType::Reply) {
                    return *result->frame;
                }
            }
            passedOver += got;
        }
    }
};

SerialChannel::SerialChannel(const std::string& path, SerialOptions options)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->options = options;
    openPort(impl_->port, path);
    if (options.rts) {
        impl_->setRts(false); // fails here, not mid-transaction, where RTS cannot be keyed
    }
}

SerialChannel::~SerialChannel() = default;

hart::Frame SerialChannel::transact(const hart::Frame& request) {
    return withRetries(request, impl_->options.retry,
                       [this](const hart::Frame& r) { return impl_->once(r); });
}

void SerialChannel::setRequestPreambles(int count) {
    impl_->options.preambles = std::clamp(count, 2, 64);
}

void serveSerial(const std::string& path, const Responder& responder, SerialServeOptions options,
                 const std::stop_token& stop) {
    asio::io_context io;
    asio::serial_port port(io);
    openPort(port, path);
    FrameAssembler assembler;
    std::array<std::uint8_t, 64> chunk{};
    std::array<std::uint8_t, 64 + hart::kMaxFrame> wire{};
    // Short reads so that a stop request is seen promptly.
    const auto poll = std::min<Clock::duration>(options.gapTimeout, std::chrono::milliseconds(50));
    auto lastByte = Clock::now();
    while (!stop.stop_requested()) {
        const auto got = readSome(io, port, chunk, poll, path);
        const auto now = Clock::now();
        if (got == 0) {
            if (assembler.collected() > 0 && now - lastByte > options.gapTimeout) {
                assembler.reset(); // a request that stopped half way is dropped
            }
            continue;
        }
        lastByte = now;
        for (std::size_t i = 0; i < got; ++i) {
            const auto result = assembler.feed(chunk[i]);
            // A device stays silent on what it cannot read and on other stations' frames.
            if (!result || !result->frame || result->frame->type != hart::FrameType::Request) {
                continue;
            }
            std::size_t n = 0;
            try {
                n = responder(hart::FrameView::of(*result->frame), options.responsePreambles, wire);
            } catch (const std::exception&) {
                continue;
            }
            if (n != 0) {
                write(io, port, std::span(wire).first(n), path);
            }
        }
    }
}

} // namespace hartlink
