// `serve` in the program that links the HTTP library: the browser runs in this process.
#include <iostream>
#include <stop_token>

#include "link/signals.h"
#include "serve.h"

namespace tool {

// Runs the device browser in this process. It warns on standard error when the address is not a
// loopback one, opens a host with the command line's options, and serves it through a
// BrowserServer that holds a fresh token. It then prints the URL carrying that token and blocks in
// run until a signal requests the stop.
int serveBrowser(const ServeRequest& request) {
    const std::string& address = request.address;
    if (address != "127.0.0.1" && address != "localhost" && address != "::1") {
        std::cerr << "tessaro-dd: listening on " << address
                  << ", not only on this machine: anyone who learns the address and token can "
                     "drive the device\n";
    }
    DeviceBrowser browser(openHost(request.options), request.deviceUrl);
    browser.setMethodIdleLimit(request.methodIdleLimit);
    browser.keepRecords(request.options.trail);
    BrowserServer server(browser, newToken());
    for (const auto& name : request.allowedHosts) {
        server.allowHost(name);
    }
    // The port that bind returns, not request.port, is the one printed in the URL.
    const int bound = server.bind(address, request.port);
    std::stop_source stop;
    const hartlink::StopOnSignals signals(stop);
    // Declared after the signal guard, so it is destroyed before it. A stop request made while run
    // blocks reaches server.stop(), which makes run return.
    const std::stop_callback onStop(stop.get_token(), [&server] { server.stop(); });
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    const std::string& language = request.options.language;
    // The only place the token is shown.
    std::cout << "tessaro-dd serve: open http://" << host << ":" << bound
              << "/?token=" << server.token() << (language.empty() ? "" : "&lang=") << language
              << "  ("
              << (request.deviceUrl.empty() ? std::string("offline values")
                                            : "device " + request.deviceUrl)
              << "; Ctrl-C stops)" << std::endl;
    server.run();
    std::cout << "tessaro-dd serve: stopped" << std::endl;
    return 0;
}

} // namespace tool
