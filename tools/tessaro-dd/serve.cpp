/*
 * Adds the serve verb with its --listen, --method-timeout and --allow-host options. Once the verb
 * is parsed, dispatch splits --listen into address and port and passes them, with the other
 * options and argv, to serveBrowser.
 */
#include "serve.h"

#include "edge.h"
#include "verb.h"

namespace tool {

ServeVerb::ServeVerb(Verbs& verbs, Options& options) : options_(options) {
    command_ = verbs.add(
        "serve", "The device browser: a local web page with the menus, values, methods and trend",
        [this](CLI::App& verb) {
            verb.add_option("--listen", listen_,
                            "Address and port to listen on (default 127.0.0.1:8080; port 0 "
                            "picks a free one)");
            verb.add_option("--method-timeout", methodTimeout_,
                            "Seconds a method waits for an answer at a step before it is "
                            "aborted through its abort methods (default 600)")
                ->check(CLI::Range(1, 86400));
            verb.add_option("--allow-host", allowedHosts_,
                            "Another name of this machine the page may be opened by (repeatable; "
                            "the listening address is always allowed)");
        });
}

std::optional<int> ServeVerb::dispatch(const std::string& deviceUrl, char** commandLine) {
    if (!command_->parsed()) {
        return std::nullopt;
    }
    // The last colon is the split point, so an address holding colons keeps them: "::1:8080" gives
    // address "::1" and port 8080.
    const auto colon = listen_.rfind(':');
    const auto port =
        colon == std::string::npos ? std::nullopt : parseInteger(listen_.substr(colon + 1));
    if (colon == 0 || !port || *port < 0 || *port > 65535) {
        throw UsageError("--listen \"" + listen_ + "\" is not ADDRESS:PORT (e.g. 127.0.0.1:8080)");
    }
    return serveBrowser({options_, deviceUrl, listen_.substr(0, colon), static_cast<int>(*port),
                         std::chrono::seconds(methodTimeout_), allowedHosts_, commandLine});
}

} // namespace tool
