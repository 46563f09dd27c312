// `tessaro-dd serve`: the device browser, a local web page over the substitute host (and the
// transmitter of --device), with a small JSON API.
//
// Safety: the server listens on loopback unless told otherwise; every request must carry the
// token made at start (the page's URL holds it, the page sends it as the X-Tessaro-Token
// header), compared in constant time; writes, downloads and method runs are POST requests.
#pragma once

#include <CLI/CLI.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser.h"
#include "session.h"

namespace tool {

class Verbs;

// 32 hex digits from the system's random source.
std::string newToken();
// Whether two tokens are equal, in a time that does not depend on where they differ.
bool sameToken(std::string_view given, std::string_view expected);

// What the HTTP side gives its clients. Every connection must bring a whole request within
// `request` of connecting (or of its first byte when kept alive), a kept-alive connection waits
// `keepAlive` for its next request, and one client (one address) holds at most `perClient`
// connections: a new one beyond that closes the client's connection that has waited longest
// without a request in progress.
struct ServerLimits {
    int workers = 32;
    int perClient = 16;
    int keepAliveRequests = 1000;
    std::chrono::milliseconds request{3000};
    std::chrono::milliseconds keepAlive{2000};
};

// The HTTP side of the device browser. It answers only requests whose Host names it (the
// address it listens on, localhost and the loopback addresses when that is loopback, any IP
// address when it listens on all, and the names allowed with allowHost), and takes POST requests
// from a browser only from its own page (an Origin, when given, that is this server).
class BrowserServer {
  public:
    BrowserServer(DeviceBrowser& browser, std::string token, ServerLimits limits = {});
    ~BrowserServer();
    BrowserServer(const BrowserServer&) = delete;
    BrowserServer& operator=(const BrowserServer&) = delete;

    // Binds the address ("127.0.0.1"); port 0 takes any free port. Returns the port, or
    // throws std::runtime_error.
    int bind(const std::string& address, int port);
    // Serves until stop().
    void run();
    void stop();
    // Another name the server answers to (a name of this machine in DNS), without a port.
    void allowHost(const std::string& name);
    [[nodiscard]] const std::string& token() const { return token_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string token_;
};

// What `serve` was asked for, once its command line is checked.
struct ServeRequest {
    const Options& options;
    const std::string& deviceUrl;
    std::string address;
    int port = 0;
    std::chrono::seconds methodIdleLimit{600}; // a method step without an answer aborts the run
    std::vector<std::string> allowedHosts;     // more names the server answers to
    char** commandLine = nullptr;              // argv as given, null-terminated
};

// Serves the device browser until Ctrl-C or SIGTERM and returns the exit code. Each program
// links one of two definitions: tessaro-dd-serve (and the tests) serve here, with the HTTP
// library; tessaro-dd, which does not load that library, hands its command line on to
// tessaro-dd-serve next to it.
int serveBrowser(const ServeRequest& request);

class ServeVerb {
  public:
    ServeVerb(Verbs& verbs, Options& options);
    // Serves when the verb was given; nothing otherwise.
    std::optional<int> dispatch(const std::string& deviceUrl, char** commandLine);

  private:
    CLI::App* command_ = nullptr;
    Options& options_;
    std::string listen_ = "127.0.0.1:8080";
    int methodTimeout_ = 600;
    std::vector<std::string> allowedHosts_;
};

} // namespace tool
