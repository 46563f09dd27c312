// The device browser's HTTP side: cpp-httplib serving the page and the JSON API. Only
// tessaro-dd-serve and the tests link it, so the other verbs start without loading the HTTP,
// TLS and compression libraries.
#include <httplib.h>

#include <random>

#include "edge.h"
#include "serve.h"
#include "web_assets.h"

namespace tool {

std::string newToken() {
    // std::random_device reads the kernel's random source (getrandom or /dev/urandom).
    std::random_device random;
    std::string token;
    static constexpr std::string_view kHex = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = random();
        for (int k = 0; k < 8; ++k) {
            token.push_back(kHex[word & 0xFU]);
            word >>= 4U;
        }
    }
    return token;
}

bool sameToken(std::string_view given, std::string_view expected) {
    // Every byte of the expected token is compared whatever the given one holds.
    unsigned difference = given.size() == expected.size() ? 0U : 1U;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned>(static_cast<unsigned char>(g) ^
                                            static_cast<unsigned char>(expected[i]));
    }
    return difference == 0;
}

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

void reply(httplib::Response& res, const Json& body, int status = 200) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                    kJson);
}

void refuse(httplib::Response& res, int status, const std::string& message) {
    reply(res,
          {
              {"error", message}
    },
          status);
}

std::string language(const httplib::Request& req) {
    std::string lang = req.get_param_value("lang");
    // A language tag is a few letters or digits; anything else shows the default text.
    if (lang.size() > 8 ||
        lang.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos) {
        return {};
    }
    return lang;
}

nlohmann::json body(const httplib::Request& req) {
    if (!isUtf8(req.body)) {
        throw ApiError(400, "the request body is not UTF-8 text");
    }
    try {
        return nlohmann::json::parse(req.body);
    } catch (const nlohmann::json::exception& e) {
        throw ApiError(400, std::string("the request body is no JSON: ") + e.what());
    }
}

std::string stringField(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) {
        throw ApiError(400, std::string("\"") + key + "\" (text) is missing");
    }
    return j[key].get<std::string>();
}

// The page with its style sheets and scripts inlined: one request opens it.
std::string page() {
    std::string html(webFile("index.html"));
    const auto inline_ = [&](std::string_view marker, std::string_view content) {
        const auto at = html.find(marker);
        if (at != std::string::npos) {
            html.replace(at, marker.size(), content);
        }
    };
    inline_("/*uPlot.min.css*/", webFile("uPlot.min.css"));
    inline_("/*style.css*/", webFile("style.css"));
    inline_("/*uPlot.iife.min.js*/", webFile("uPlot.iife.min.js"));
    inline_("/*app.js*/", webFile("app.js"));
    return html;
}

} // namespace

struct BrowserServer::Impl {
    DeviceBrowser& browser;
    httplib::Server server;
    std::string page;

    explicit Impl(DeviceBrowser& b) : browser(b), page(tool::page()) {
        // The page opens its first menu at once, without waiting for the tree to say which.
        const std::string marker = "data-start=\"root_menu\"";
        if (const auto at = page.find(marker); at != std::string::npos && !browser.live()) {
            page.replace(at, marker.size(), "data-start=\"offline_root_menu\"");
        }
    }

    // Runs a handler, turning refusals into their status and a JSON error.
    template <class F> auto guarded(F f) {
        return [f](const httplib::Request& req, httplib::Response& res) {
            try {
                reply(res, f(req));
            } catch (const ApiError& e) {
                refuse(res, e.status, e.what());
            } catch (const UsageError& e) {
                refuse(res, 400, e.what());
            } catch (const host::Error& e) {
                refuse(res, 500, "the call failed: " + toDisplay(e.message()));
            } catch (const std::exception& e) {
                refuse(res, 500, e.what());
            }
        };
    }
};

BrowserServer::BrowserServer(DeviceBrowser& browser, std::string token)
    : impl_(std::make_unique<Impl>(browser)), token_(std::move(token)) {
    auto& srv = impl_->server;
    auto& b = impl_->browser;
    srv.set_payload_max_length(4U << 20U); // a data set is a few kilobytes
    srv.set_keep_alive_max_count(1000);
    // A browser keeps several idle connections open, each holding a worker until its keep-alive
    // ends: enough workers, and a short keep-alive, so that a new page never waits for one.
    srv.new_task_queue = [] { return new httplib::ThreadPool(32); };
    srv.set_keep_alive_timeout(2);
    srv.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // cpp-httplib compresses every text answer at brotli's slowest setting whenever the
        // browser offers it, which costs far more than it saves on loopback: offer nothing.
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding"); // NOLINT
        // The page itself carries the token in its URL; every other request in a header.
        std::string given = req.get_header_value("X-Tessaro-Token");
        if (given.empty() && req.path == "/") {
            given = req.get_param_value("token");
        }
        if (!sameToken(given, token_)) {
            if (req.path == "/") {
                res.status = 403;
                res.set_content("Open the address that tessaro-dd serve printed: it holds the "
                                "token of this start.\n",
                                "text/plain; charset=utf-8");
            } else {
                refuse(res, 403, "this request does not carry the token of this start");
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    srv.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                       "img-src data:; connect-src 'self'");
        res.set_content(impl_->page, "text/html; charset=utf-8");
    });
    srv.Get("/api/identity", impl_->guarded([&b](const httplib::Request& req) {
        return b.identity(language(req));
    }));
    srv.Get("/api/tree",
            impl_->guarded([&b](const httplib::Request& req) { return b.tree(language(req)); }));
    srv.Get(R"(/api/menu/([A-Za-z0-9_]+))", impl_->guarded([&b](const httplib::Request& req) {
        return b.menu(req.matches[1], language(req), req.get_param_value("read") == "1");
    }));
    srv.Get(R"(/api/variable/([A-Za-z0-9_]+))", impl_->guarded([&b](const httplib::Request& req) {
        return b.variable(req.matches[1], language(req));
    }));
    srv.Get("/api/values", impl_->guarded([&b](const httplib::Request& req) {
        std::vector<std::string> names;
        std::string list = req.get_param_value("names");
        for (std::size_t start = 0; start <= list.size();) {
            const auto comma = std::min(list.find(',', start), list.size());
            if (comma > start) {
                names.push_back(list.substr(start, comma - start));
            }
            start = comma + 1;
        }
        return b.values(names, language(req), req.get_param_value("read") == "1");
    }));
    srv.Post("/api/write", impl_->guarded([&b](const httplib::Request& req) {
        const auto j = body(req);
        return b.write(stringField(j, "name"), stringField(j, "value"), language(req));
    }));
    srv.Get("/api/status",
            impl_->guarded([&b](const httplib::Request& req) { return b.status(language(req)); }));
    srv.Get("/api/upload", impl_->guarded([&b](const httplib::Request&) { return b.upload(); }));
    srv.Post("/api/download", impl_->guarded([&b](const httplib::Request& req) {
        return b.download(body(req), language(req), req.get_param_value("to_other_device") == "1");
    }));
    srv.Get("/api/trend", impl_->guarded([&b](const httplib::Request& req) {
        const auto since = parseInteger(req.get_param_value("since"));
        return b.trend(since && *since > 0 ? static_cast<std::uint64_t>(*since) : 0);
    }));
    srv.Get("/api/method",
            impl_->guarded([&b](const httplib::Request&) { return b.methodState(); }));
    srv.Post("/api/method/run", impl_->guarded([&b](const httplib::Request& req) {
        return b.startMethod(stringField(body(req), "name"), language(req));
    }));
    srv.Post("/api/method/answer", impl_->guarded([&b](const httplib::Request& req) {
        return b.answerMethod(body(req));
    }));
    srv.Post("/api/method/abort",
             impl_->guarded([&b](const httplib::Request&) { return b.abortMethod(); }));
}

BrowserServer::~BrowserServer() {
    stop();
}

int BrowserServer::bind(const std::string& address, int port) {
    if (port == 0) {
        const int bound = impl_->server.bind_to_any_port(address);
        if (bound < 0) {
            throw std::runtime_error("cannot listen on " + address);
        }
        return bound;
    }
    if (!impl_->server.bind_to_port(address, port)) {
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    }
    return port;
}

void BrowserServer::run() {
    impl_->server.listen_after_bind();
}

void BrowserServer::stop() {
    impl_->server.stop();
}

} // namespace tool
