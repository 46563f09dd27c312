/*
 * Turns a device URL into a DeviceUrl and opens the matching channel. parseDeviceUrl picks
 * transport and security from the scheme and hands the part before '?' to parseHostPort, or keeps
 * it as a serial path. It then feeds each NAME=VALUE option to applyOption. Every problem throws
 * LinkError through bad, with the whole URL in the message. connect builds a serial or HART-IP
 * channel from the parsed fields, fetching a pre-shared key through clientKey only for secure
 * URLs, and points the channel at the chosen device.
 */
#include "link/connect.h"

#include <charconv>
#include <cstdlib>

#include "link/hartip.h"
#include "link/hartip_client.h"
#include "link/psk.h"
#include "link/serial.h"

namespace hartlink {
namespace {

// Every URL error goes through here, so all messages share the prefix naming the URL.
[[noreturn]] void bad(std::string_view url, const std::string& what) {
    throw LinkError("device URL '" + std::string(url) + "': " + what);
}

// Accepts only text that is entirely one number in range for T. Empty text, signs, spaces,
// trailing characters and overflow all give nullopt; for example, "12x" stops at x and is refused.
template <typename T> std::optional<T> number(std::string_view text, int base = 10) {
    T value{};
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

void applyOption(std::string_view url, DeviceUrl& out, std::string_view name,
                 std::string_view value, bool& addressGiven) {
    // Unwraps a parsed value, or throws naming the option and what its value should have been.
    auto need = [&](auto parsed, const char* what) {
        if (!parsed) {
            bad(url, "option " + std::string(name) + "=" + std::string(value) + " is not " + what);
        }
        return *parsed;
    };
    // poll and long share one flag, so a second address option of either kind is refused, even a
    // repeated poll=.
    if (name == "poll" || name == "long") {
        if (addressGiven) {
            bad(url, "give either poll= or long=, once");
        }
        addressGiven = true;
    }
    if (name == "poll") {
        const auto n = number<unsigned>(value);
        if (!n || *n > 63) {
            bad(url, "polling address '" + std::string(value) + "' is not 0..63");
        }
        out.address = hart::Address::shortForm(static_cast<std::uint8_t>(*n));
    } else if (name == "long") {
        std::array<std::uint8_t, 5> unique{};
        for (std::size_t i = 0; i < unique.size(); ++i) {
            // Two hex digits make each byte, left to right; any length other than ten fails on the
            // first byte. Example: 0A1B2C3D4E gives 0x0A, 0x1B, 0x2C, 0x3D, 0x4E.
            const auto byte =
                value.size() == 10 ? number<unsigned>(value.substr(2 * i, 2), 16) : std::nullopt;
            if (!byte) {
                bad(url, "long address '" + std::string(value) + "' is not ten hex digits");
            }
            unique[i] = static_cast<std::uint8_t>(*byte);
        }
        // Ten hex digits carry 40 bits, and the top two bits of the first byte must be clear. So
        // 3FFFFFFFFF passes and 4000000000 is refused.
        if ((unique[0] & 0xC0) != 0) {
            bad(url, "long address '" + std::string(value) + "' has more than 38 bits");
        }
        out.address = hart::Address::longForm(unique);
    } else if (name == "timeout" && out.transport != DeviceUrl::Transport::Simulated) {
        const auto ms = need(number<unsigned>(value), "a number of milliseconds");
        if (ms == 0 || ms > 600000) {
            bad(url, "timeout must be 1..600000 ms");
        }
        out.timeout = std::chrono::milliseconds(ms);
    } else if (name == "retries" && out.transport != DeviceUrl::Transport::Simulated) {
        const auto n = need(number<unsigned>(value), "a count");
        if (n > 10) {
            bad(url, "retries must be 0..10");
        }
        out.retries = static_cast<int>(n);
    } else if (name == "rts" && out.transport == DeviceUrl::Transport::Serial) {
        if (value != "0" && value != "1") {
            bad(url, "rts must be 0 or 1");
        }
        out.rts = value == "1";
    } else {
        bad(url, "unknown option '" + std::string(name) + "'");
    }
}

void parseHostPort(std::string_view url, std::string_view rest, DeviceUrl& out) {
    std::string_view portText;
    // A bracketed host may contain colons, so the port is looked for only after ']'. [::1]:5094
    // gives host ::1 and port 5094, and [::1] alone takes the default port.
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) {
            bad(url, "IPv6 address without ']'");
        }
        out.host = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) {
            bad(url, "unexpected text after the IPv6 address");
        }
        portText = rest.empty() ? rest : rest.substr(1);
    } else {
        // Without brackets the first colon ends the host. So fe80::1 yields host fe80 and port
        // text :1, which is refused as a port.
        const auto colon = rest.find(':');
        out.host = std::string(rest.substr(0, colon));
        portText = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (colon != std::string_view::npos && portText.empty()) {
            bad(url, "empty port");
        }
    }
    if (out.host.empty()) {
        bad(url, "no host");
    }
    // The default port applies whenever no port text was given.
    out.port = hartip::kDefaultPort;
    if (!portText.empty()) {
        const auto port = number<unsigned>(portText);
        if (!port || *port == 0 || *port > 65535) {
            bad(url, "port '" + std::string(portText) + "' is not 1..65535");
        }
        out.port = static_cast<std::uint16_t>(*port);
    }
}

} // namespace

PskEntry clientKey(const std::string& keyFile, const std::string& identity) {
    try {
        // A key file, when named, takes precedence, and the environment variable is then not read.
        if (!keyFile.empty()) {
            return PskStore::fromFile(keyFile).pick(
                identity.empty() ? std::nullopt : std::optional<std::string>(identity),
                "key file " + keyFile);
        }
        // Without a file, the environment variable must hold the key, and an identity must be
        // given and valid; each gap has its own message.
        const char* hex = std::getenv(kKeyVariable);
        if (hex == nullptr) {
            throw LinkError(std::string("a secure HART-IP session needs a pre-shared key: give "
                                        "--psk-file FILE, or set ") +
                            kKeyVariable + " (hex) with --psk-identity NAME");
        }
        if (identity.empty()) {
            throw LinkError(std::string("the key in ") + kKeyVariable +
                            " needs its identity: give --psk-identity NAME");
        }
        if (!validIdentity(identity)) {
            throw LinkError("--psk-identity: '" + identity +
                            "' is not 1 to 128 printable characters without spaces");
        }
        auto key = parseHexKey(hex);
        if (!key) {
            throw LinkError(std::string(kKeyVariable) + " is not " + std::to_string(kMinKeyBytes) +
                            " to " + std::to_string(kMaxKeyBytes) + " bytes in hex digits");
        }
        return {identity, std::move(*key)};
    } catch (const LinkError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw LinkError(e.what());
    }
}

DeviceUrl parseDeviceUrl(std::string_view url) {
    DeviceUrl out;
    std::string_view rest;
    // Each prefix differs from the others before its "://", so their order here does not matter.
    // The substr lengths are the prefix lengths: 9, 13, 10, 14 and 7.
    if (url.starts_with("hartip://")) {
        rest = url.substr(9);
    } else if (url.starts_with("hartip+udp://")) {
        out.transport = DeviceUrl::Transport::HartIpUdp;
        rest = url.substr(13);
    } else if (url.starts_with("hartips://")) {
        out.secure = true;
        rest = url.substr(10);
    } else if (url.starts_with("hartips+udp://")) {
        out.transport = DeviceUrl::Transport::HartIpUdp;
        out.secure = true;
        rest = url.substr(14);
    } else if (url.starts_with("serial:")) {
        out.transport = DeviceUrl::Transport::Serial;
        rest = url.substr(7);
    } else if (url == "sim" || url.starts_with("sim?")) {
        out.transport = DeviceUrl::Transport::Simulated;
        rest = url.substr(3);
    } else {
        bad(url, "unknown scheme (use sim, hartip://HOST[:PORT], hartip+udp://HOST[:PORT], "
                 "hartips://HOST[:PORT], hartips+udp://HOST[:PORT] or serial:PATH)");
    }
    const auto query = rest.find('?');
    const auto target = rest.substr(0, query);
    if (out.transport == DeviceUrl::Transport::Simulated) {
        // nothing between the name and the options
    } else if (out.transport == DeviceUrl::Transport::Serial) {
        if (target.empty()) {
            bad(url, "no serial port path");
        }
        out.path = std::string(target);
    } else {
        // A HART-IP target is host and port only; any slash is refused.
        if (target.find('/') != std::string_view::npos) {
            bad(url, "unexpected path after the host");
        }
        parseHostPort(url, target, out);
    }
    if (query != std::string_view::npos) {
        auto options = rest.substr(query + 1);
        // Options split on '&' and then on the first '=', so a value may itself contain '='. A
        // trailing '&' simply ends the loop, while an empty pair, as in a=1&&b=2, is refused.
        while (!options.empty()) {
            const auto amp = options.find('&');
            const auto pair = options.substr(0, amp);
            const auto eq = pair.find('=');
            if (eq == std::string_view::npos || eq == 0) {
                bad(url, "option '" + std::string(pair) + "' is not NAME=VALUE");
            }
            // Options apply in order, so a later timeout or retries value replaces an earlier one.
            applyOption(url, out, pair.substr(0, eq), pair.substr(eq + 1), out.addressGiven);
            options = amp == std::string_view::npos ? std::string_view{} : options.substr(amp + 1);
        }
    }
    return out;
}

std::unique_ptr<Channel> connect(const DeviceUrl& url) {
    std::unique_ptr<Channel> channel;
    // sim is refused before anything is opened.
    if (url.transport == DeviceUrl::Transport::Simulated) {
        throw LinkError("the simulated transmitter 'sim' is opened by the tool, not by the link");
    }
    if (url.transport == DeviceUrl::Transport::Serial) {
        SerialOptions options;
        options.rts = url.rts;
        // timeout and retries override the transport's own defaults only when the URL gave them.
        if (url.timeout) {
            options.replyTimeout = *url.timeout;
        }
        if (url.retries) {
            options.retry.retries = *url.retries;
        }
        channel = std::make_unique<SerialChannel>(url.path, options);
    } else {
        HartIpClientOptions options;
        options.udp = url.transport == DeviceUrl::Transport::HartIpUdp;
        if (url.timeout) {
            options.timeout = *url.timeout;
        }
        if (url.retries) {
            options.retry.retries = *url.retries;
        }
        if (url.secure) {
            // The key is looked up only for secure URLs and only here, so a missing or bad key
            // fails at connect time rather than at parse time.
            options.psk = clientKey(url.keyFile, url.identity);
        }
        channel = std::make_unique<HartIpClient>(url.host, url.port, options);
    }
    // Without poll= or long= this is polling address 0, DeviceUrl's default.
    channel->setTarget(url.address);
    return channel;
}

std::unique_ptr<Channel> connect(std::string_view url) {
    return connect(parseDeviceUrl(url));
}

} // namespace hartlink
