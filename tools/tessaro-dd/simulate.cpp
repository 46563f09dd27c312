/*
 * Serves simulated devices. A gateway of devices is built from the component's definitions, and
 * the first device's state and the HART-IP audit log are restored from a JSON file when one is
 * given. The gateway's responder is then served by a HART-IP server, a serial thread, or both,
 * until a signal or the --for time ends the run. The constructor binds the CLI options to
 * SimulateVerb's fields, and dispatch runs serve only when this verb was parsed. The state file is
 * written once before serving and once after everything has stopped.
 */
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
#include <nlohmann/json.hpp>
#include <set>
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
// Upper bound of --devices, checked by CLI::Range in the constructor.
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
    // Parsing into an unsigned type refuses a sign. Trailing text such as "50x" fails the end
    // check.
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (address.empty() || ec != std::errc() || end != portText.data() + portText.size() ||
        port > 65535) {
        throw UsageError("--listen \"" + text + "\": give ADDRESS:PORT (e.g. 127.0.0.1:5094)");
    }
    return {address, static_cast<std::uint16_t>(port)};
}

// The state file holds the device's own state and, beside it, the HART-IP audit log.
constexpr const char* kAuditKey = "hartip_audit_log";

// The keys written here must match those restore reads back, or a saved log cannot be loaded.
nlohmann::json toJson(const hartlink::AuditLog& log) {
    auto records = nlohmann::json::array();
    for (const auto& r : log.records()) {
        records.push_back({
            {"ipv4",          r.ipv4            },
            {"ipv6",          r.ipv6            },
            {"client_port",   r.clientPort      },
            {"server_port",   r.serverPort      },
            {"connect_us",    r.connectMicros   },
            {"disconnect_us", r.disconnectMicros},
            {"status",        r.status          },
            {"start_changes", r.startChanges    },
            {"end_changes",   r.endChanges      },
            {"publishes",     r.publishes       },
            {"requests",      r.requests        },
            {"responses",     r.responses       }
        });
    }
    return {
        {"configuration_changes", log.configurationChanges()},
        {"sessions",              records                   }
    };
}

// Each at() and get_to throws a nlohmann::json exception on a missing key or a wrong type.
// loadState reports that as a damaged audit log. The change count must fit in 16 bits.
void restore(hartlink::AuditLog& log, const nlohmann::json& j) {
    std::vector<hartlink::SessionRecord> records;
    for (const auto& e : j.at("sessions")) {
        hartlink::SessionRecord r;
        e.at("ipv4").get_to(r.ipv4);
        e.at("ipv6").get_to(r.ipv6);
        e.at("client_port").get_to(r.clientPort);
        e.at("server_port").get_to(r.serverPort);
        e.at("connect_us").get_to(r.connectMicros);
        e.at("disconnect_us").get_to(r.disconnectMicros);
        e.at("status").get_to(r.status);
        e.at("start_changes").get_to(r.startChanges);
        e.at("end_changes").get_to(r.endChanges);
        e.at("publishes").get_to(r.publishes);
        e.at("requests").get_to(r.requests);
        e.at("responses").get_to(r.responses);
        records.push_back(r);
    }
    log.restore(std::move(records), j.at("configuration_changes").get<std::uint16_t>());
}

// Write and action commands change the device's configuration; reads do not.
std::set<std::uint8_t> configurationCommands(const sim::Definitions& definitions) {
    // A command changes configuration when its layout's operation is non-zero. Indexed commands
    // are keyed by a pair whose first member is the command number, so the set holds each number
    // once however many indexes share it.
    std::set<std::uint8_t> out;
    for (const auto& [number, known] : definitions.commands) {
        if (known.layout.operation != 0) {
            out.insert(number);
        }
    }
    for (const auto& [key, known] : definitions.indexed) {
        if (known.layout.operation != 0) {
            out.insert(key.first);
        }
    }
    return out;
}

// Loads the device's state from `path` when the file is there. A file that cannot be read or
// holds no state stops the start, and stays as it is for the user to look at: the simulator
// would otherwise overwrite it with the factory state when it saves.
void loadState(sim::Device& device, hartlink::AuditLog& audit, const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Tested before ec, so a missing file counts as a first run and not as an error.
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
    // The whole file is read into memory. bad() catches a read error part way through.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw cannotRead("reading failed");
    }
    const auto kept = " (left as it is; move it away to start from the factory state)";
    if (text.empty()) {
        throw std::runtime_error("the state file " + path + " is empty" + kept);
    }
    try {
        // With exceptions off, text that is not JSON parses to a discarded value. That value is no
        // object, so the raw text goes to device.load, which decides.
        auto j = nlohmann::json::parse(text, nullptr, false);
        // A state file without the audit key, e.g. one saved before any session, is handed to the
        // device unchanged.
        if (j.is_object() && j.contains(kAuditKey)) {
            restore(audit, j.at(kAuditKey));
            // The audit key is removed so the device sees only its own state.
            j.erase(kAuditKey);
            device.load(j.dump());
        } else {
            device.load(text);
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("the state file " + path + " is damaged" + kept +
                                 ": the HART-IP audit log: " + e.what());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("the state file " + path + " is damaged" + kept + ": " + e.what());
    }
}

// The device's state as before, with the audit log beside it once there is a session.
void saveState(const sim::Device& device, const hartlink::AuditLog& audit,
               const std::string& path) {
    try {
        auto text = device.save();
        // Without sessions, the device's own text is written as it is. With sessions it is parsed
        // again, given the audit key, and dumped with an indent of 2.
        if (!audit.records().empty()) {
            auto j = nlohmann::json::parse(text);
            j[kAuditKey] = toJson(audit);
            text = j.dump(2);
        }
        writeFileAtomically(path, text);
    } catch (const std::runtime_error& e) {
        // Any runtime_error from the device, the JSON or the file write is rewrapped so the
        // message names the simulated device's state.
        throw std::runtime_error(std::string("cannot save the simulated device's state: ") +
                                 e.what());
    }
}

} // namespace

// The options are bound to this object's fields through the captured this, so the verb must
// outlive command-line parsing and dispatch.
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
                            "Load the first device's state and the HART-IP audit log from "
                            "FILE.json and save them there at start and on stop");
            verb.add_option("--psk-file", pskFile_,
                            "Also serve HART-IP version 2 (TLS, DTLS) to clients with a key from "
                            "FILE (IDENTITY HEXKEY lines, mode 0600); refuses version 1");
            verb.add_flag("--allow-insecure", allowInsecure_,
                          "With --psk-file, still serve version 1 (plain text) sessions");
            // A value of 0 means no time limit, since the wait loop checks the deadline only when
            // seconds_ > 0.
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
    // Both combinations are refused before any key file, device or socket is opened.
    if (noHartIp_ && serial_.empty()) {
        throw UsageError("simulate --no-hartip needs --serial PATH");
    }
    if (allowInsecure_ && pskFile_.empty()) {
        throw UsageError("simulate --allow-insecure goes with --psk-file (without keys every "
                         "session is version 1)");
    }
    std::shared_ptr<const hartlink::PskStore> keys;
    if (!pskFile_.empty()) {
        // The key store is shared with the server options, which keep it for the sessions.
        keys = std::make_shared<const hartlink::PskStore>(hartlink::PskStore::fromFile(pskFile_));
    }
    // Parsed even with --no-hartip, so a malformed --listen is refused in that case too.
    const Endpoint endpoint = parseListen(listen_);
    const auto definitions = sim::Definitions::fromComponent();
    sim::Gateway gateway;
    // Device i gets id kFirstDeviceId + i and polling address i % 64. Beyond 64 devices the
    // polling addresses repeat, e.g. devices 0 and 64 share address 0 and differ only by id.
    for (int i = 0; i < devices_; ++i) {
        gateway.add(std::make_unique<sim::Device>(definitions,
                                                  kFirstDeviceId + static_cast<std::uint32_t>(i),
                                                  static_cast<std::uint8_t>(i % 64)));
    }
    const auto audit = std::make_shared<hartlink::AuditLog>();
    if (!state_.empty()) {
        // Only device 0 has its state loaded and saved; the others always start from the factory
        // state.
        loadState(gateway.device(0), *audit, state_);
        // Saved before serving, so that a file that cannot be written is found before any
        // client changes the device.
        saveState(gateway.device(0), *audit, state_);
    }
    // One responder is shared by the HART-IP server and the serial thread.
    const auto responder = gateway.responder();

    std::stop_source stop;
    // Installed before the server starts, so a signal during start-up already requests the stop.
    const hartlink::StopOnSignals signals(stop);
    std::unique_ptr<hartlink::HartIpServer> server;
    if (!noHartIp_) {
        hartlink::HartIpServerOptions options;
        options.address = endpoint.address;
        options.port = endpoint.port;
        options.capturePath = capture_;
        options.log = [](const std::string& line) { std::cerr << "tessaro-dd: " << line << "\n"; };
        options.keys = keys;
        options.allowInsecure = allowInsecure_;
        options.audit = audit;
        // The set is built once and moved into the predicate, so each command the server sees
        // costs one set lookup.
        options.changesConfiguration =
            [commands = configurationCommands(*definitions)](std::uint8_t command) {
                return commands.contains(command);
            };
        server = std::make_unique<hartlink::HartIpServer>(responder, options);
        server->start();
        if (keys) {
            std::cout << "serving " << devices_ << " simulated transmitter(s) on hartips://"
                      << endpoint.address << ":" << server->tcpPort()
                      << " (version 2: TLS and DTLS, " << keys->size() << " identit"
                      << (keys->size() == 1 ? "y" : "ies") << "; version 1 "
                      << (allowInsecure_ ? "also served" : "refused") << ")\n";
        } else {
            std::cout << "serving " << devices_ << " simulated transmitter(s) on hartip://"
                      << endpoint.address << ":" << server->tcpPort() << " (TCP and UDP)\n";
        }
    }
    std::jthread serial;
    if (!serial_.empty()) {
        // The thread receives the stop token, so request_stop below ends serveSerial.
        serial = std::jthread([this, responder, token = stop.get_token()] {
            hartlink::serveSerial(serial_, responder, {}, token);
        });
        std::cout << "serving on serial:" << serial_ << "\n";
    }
    std::cout << (seconds_ > 0 ? "stopping after the given time" : "Ctrl-C stops") << std::endl;

    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_);
    // Checks every 50 ms, so a signal or the deadline ends the wait within about that time. With
    // seconds_ 0, `until` is never consulted.
    while (!stop.stop_requested() && (seconds_ <= 0 || std::chrono::steady_clock::now() < until)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Needed when the deadline ended the loop, so that the serial thread is also told to stop.
    stop.request_stop();
    if (server) {
        server->stop();
    }
    // Joined before the final save, so no serial request changes device 0 while its state is being
    // written.
    if (serial.joinable()) {
        serial.join();
    }
    if (!state_.empty()) {
        // Sessions still open are closed as aborted, so that each saved record has a status.
        audit->closeAll(hartlink::session_status::kAborted);
        saveState(gateway.device(0), *audit, state_);
    }
    std::cout << "stopped\n";
    return 0;
}

} // namespace tool
