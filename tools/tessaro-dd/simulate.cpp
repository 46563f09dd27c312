#include "simulate.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stop_token>
#include <thread>

#include "atomic_file.h"
#include "link/hartip_server.h"
#include "link/serial.h"
#include "link/signals.h"
#include "session.h"
#include "sim/responder.h"
#include "verb.h"

namespace tool {
namespace {

// The first device keeps the factory device id; the others follow it, one polling address
// each, so that a gateway can present them all by their long addresses.
constexpr std::uint32_t kFirstDeviceId = 0x0A1B2C;
constexpr int kMostDevices = 1000;

struct Endpoint {
    std::string address;
    std::uint16_t port;
};

Endpoint parseListen(const std::string& text) {
    const auto colon = text.rfind(':');
    const std::string address = colon == std::string::npos ? text : text.substr(0, colon);
    const std::string portText = colon == std::string::npos ? "5094" : text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (address.empty() || ec != std::errc() || end != portText.data() + portText.size() ||
        port > 65535) {
        throw UsageError("--listen \"" + text + "\": give ADDRESS:PORT (e.g. 127.0.0.1:5094)");
    }
    return {address, static_cast<std::uint16_t>(port)};
}

// Loads the device's state from `path` when the file is there. A file that cannot be read or
// holds no state stops the start, and stays as it is for the user to look at: the simulator
// would otherwise overwrite it with the factory state when it saves.
void loadState(sim::Device& device, const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        return; // the first run: the factory state, saved there from now on
    }
    const auto cannotRead = [&](const std::string& why) {
        return std::runtime_error("cannot read the state file " + path + ": " + why);
    };
    if (ec) {
        throw cannotRead(ec.message());
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw cannotRead("not a regular file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw cannotRead(std::strerror(errno));
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw cannotRead("reading failed");
    }
    const auto kept = " (left as it is; move it away to start from the factory state)";
    if (text.empty()) {
        throw std::runtime_error("the state file " + path + " is empty" + kept);
    }
    try {
        device.load(text);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("the state file " + path + " is damaged" + kept + ": " + e.what());
    }
}

void saveState(const sim::Device& device, const std::string& path) {
    try {
        writeFileAtomically(path, device.save());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("cannot save the simulated device's state: ") +
                                 e.what());
    }
}

} // namespace

SimulateVerb::SimulateVerb(Verbs& verbs) {
    command_ = verbs.add(
        "simulate", "Serve simulated transmitters on HART-IP or a serial port until stopped",
        [this](CLI::App& verb) {
            verb.add_option("--listen", listen_,
                            "HART-IP address and port (default 127.0.0.1:5094)");
            verb.add_flag("--no-hartip", noHartIp_, "Serve on the serial port only");
            verb.add_option("--serial", serial_, "Also answer on this serial port (e.g. a pty)");
            verb.add_option("--devices", devices_, "Simulated devices at distinct addresses (1)")
                ->check(CLI::Range(1, kMostDevices));
            verb.add_option("--capture", capture_, "Write the HART-IP traffic to FILE.pcap");
            verb.add_option("--state", state_,
                            "Load the first device's state from FILE.json and save it there "
                            "at start and on stop");
            verb.add_option("--for", seconds_, "Stop after this many seconds (default: Ctrl-C)")
                ->check(CLI::Range(0.0, 1e6));
        });
}

std::optional<int> SimulateVerb::dispatch() {
    if (!command_->parsed()) {
        return std::nullopt;
    }
    return serve();
}

int SimulateVerb::serve() {
    if (noHartIp_ && serial_.empty()) {
        throw UsageError("simulate --no-hartip needs --serial PATH");
    }
    const Endpoint endpoint = parseListen(listen_);
    const auto definitions = sim::Definitions::fromComponent();
    sim::Gateway gateway;
    for (int i = 0; i < devices_; ++i) {
        gateway.add(std::make_unique<sim::Device>(definitions,
                                                  kFirstDeviceId + static_cast<std::uint32_t>(i),
                                                  static_cast<std::uint8_t>(i % 64)));
    }
    if (!state_.empty()) {
        loadState(gateway.device(0), state_);
        // Saved before serving, so that a file that cannot be written is found before any
        // client changes the device.
        saveState(gateway.device(0), state_);
    }
    const auto responder = gateway.responder();

    std::stop_source stop;
    const hartlink::StopOnSignals signals(stop);
    std::unique_ptr<hartlink::HartIpServer> server;
    if (!noHartIp_) {
        hartlink::HartIpServerOptions options;
        options.address = endpoint.address;
        options.port = endpoint.port;
        options.capturePath = capture_;
        options.log = [](const std::string& line) { std::cerr << "tessaro-dd: " << line << "\n"; };
        server = std::make_unique<hartlink::HartIpServer>(responder, options);
        server->start();
        std::cout << "serving " << devices_ << " simulated transmitter(s) on hartip://"
                  << endpoint.address << ":" << server->tcpPort() << " (TCP and UDP)\n";
    }
    std::jthread serial;
    if (!serial_.empty()) {
        serial = std::jthread([this, responder, token = stop.get_token()] {
            hartlink::serveSerial(serial_, responder, {}, token);
        });
        std::cout << "serving on serial:" << serial_ << "\n";
    }
    std::cout << (seconds_ > 0 ? "stopping after the given time" : "Ctrl-C stops") << std::endl;

    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_);
    while (!stop.stop_requested() && (seconds_ <= 0 || std::chrono::steady_clock::now() < until)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop.request_stop();
    if (server) {
        server->stop();
    }
    if (serial.joinable()) {
        serial.join();
    }
    if (!state_.empty()) {
        saveState(gateway.device(0), state_);
    }
    std::cout << "stopped\n";
    return 0;
}

} // namespace tool
