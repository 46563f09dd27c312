// The device browser's JSON API, served on an ephemeral loopback port against the simulated
// transmitter (and offline): token checks, identity and tree, menu pages with units and
// conditions, writes with their checks and actions, method runs with their dialogs and the
// one-at-a-time rule, status, data sets and the trend.
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "browser.h"
#include "edge.h"
#include "serve.h"
#include "session.h"
#include "sim/responder.h"
#include "substitute/live_link.h"
#include "trail.h"

namespace {

using Json = nlohmann::json;

// The fixed token passed to the server and sent by each Served client in X-Tessaro-Token. The
// token test builds a wrong token of the same length from it.
constexpr const char* kToken = "5a1d8c0e7f3b49a2b6c4d1e0f9a8b7c6";

// A device browser served on 127.0.0.1 (port chosen by the system) and a client for it.
class Served {
  public:
    // Builds the host, live against the local simulator or offline, and wraps it in a device
    // browser and a server bound to an ephemeral loopback port. The client's default header then
    // carries the token on every get() and post().
    explicit Served(bool live, tool::ServerLimits limits = {}) {
        tool::Options options;
        if (live) {
            // The hook attaches the simulator's channel at short address 0 and identifies the
            // device there. simulator_ is the first member, so it exists before the body runs.
            options.attach = [this](substitute::Host& host) {
                host.attach(simulator_.channel, hart::Address::shortForm(0)).identify(0);
            };
        }
        browser_ =
            std::make_unique<tool::DeviceBrowser>(tool::openHost(options), live ? "sim" : "");
        server_ = std::make_unique<tool::BrowserServer>(*browser_, kToken, limits);
        // Port 0 lets the system choose a free port, and bind returns the one chosen. The client
        // can only be made after this.
        port_ = server_->bind("127.0.0.1", 0);
        // run() serves on its own thread, so the test thread can act as the client. The destructor
        // stops the server before joining this thread.
        thread_ = std::thread([this] { server_->run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_default_headers({
            {"X-Tessaro-Token", kToken}
        });
    }
    // stop() comes before join(). The members then go in reverse order, so the simulator outlives
    // the browser and server that use it.
    ~Served() {
        server_->stop();
        thread_.join();
    }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;

    // The answer's JSON; the status must be `expected`.
    Json get(const std::string& path, int expected = 200) {
        const auto res = client_->Get(path);
        // The method and path go into every failure message, so a failing step names the request
        // it made.
        return check(res, expected, "GET " + path);
    }
    Json post(const std::string& path, const Json& body, int expected = 200) {
        const auto res = client_->Post(path, body.dump(), "application/json");
        return check(res, expected, "POST " + path);
    }
    [[nodiscard]] int port() const { return port_; }
    tool::DeviceBrowser& browser() { return *browser_; }
    tool::BrowserServer& server() { return *server_; }
    sim::Device& device() { return *simulator_.device; }

    // Waits for the end of the method run.
    Json ended() {
        for (int i = 0; i < 600; ++i) {
            Json state = get("/api/method");
            if (!state["running"].get<bool>()) {
                return state;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the method did not end";
        return {};
    }

    // Waits for the running method to stop at a step after step `after` (or to end); a
    // minute at most.
    Json step(std::uint64_t after = 0) {
        for (int i = 0; i < 600; ++i) {
            Json state = get("/api/method");
            // A step counts only when its id is greater than `after`. A caller passes the id it
            // just answered, so the same step, still shown until the run moves on, is not taken
            // for the next one.
            if ((state.contains("step") && state["step"]["id"].get<std::uint64_t>() > after) ||
                !state["running"].get<bool>()) {
                return state;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the method neither stopped at a step nor ended";
        return {};
    }

  private:
    // A missing response is reported and yields null JSON. A wrong status is only an expectation,
    // so the body is still parsed. A body that is not JSON comes back as a JSON string, so callers
    // can still inspect it.
    static Json check(const httplib::Result& res, int expected, const std::string& what) {
        if (!res) {
            ADD_FAILURE() << what << ": no answer";
            return {};
        }
        EXPECT_EQ(res->status, expected) << what << ": " << res->body;
        try {
            return Json::parse(res->body);
        } catch (const Json::exception&) {
            return res->body;
        }
    }

    // Each Served owns its own simulator, so the device's values start afresh in every test.
    sim::LocalSimulator simulator_;
    std::unique_ptr<tool::DeviceBrowser> browser_;
    std::unique_ptr<tool::BrowserServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

bool isUtf8Text(const std::string& text) {
    return tool::isUtf8(text);
}

// Lists the names of a menu page's entries in order, and an entry without a name shows as
// "(unresolved)".
std::vector<std::string> names(const Json& page) {
    std::vector<std::string> out;
    for (const auto& e : page["entries"]) {
        out.push_back(e.value("name", "(unresolved)"));
    }
    return out;
}

TEST(BrowserToken, EveryRequestCarriesTheTokenOfThisStart) {
    Served served(true);
    httplib::Client bare("127.0.0.1", served.port());
    struct Case {
        std::string path;
        httplib::Headers headers;
        int status;
    };
    // Keeps the first 31 characters and puts 0 last, so it has kToken's length and differs from it
    // only in the final character.
    const std::string wrong(std::string(kToken).substr(0, 31) + "0");
    // The API accepts the token only in the header. The query form opens the page at / only, and a
    // missing, short or wrong token gets 403 either way.
    const Case cases[] = {
        {"/api/identity",                              {},                            403},
        {"/api/identity",                              {{"X-Tessaro-Token", wrong}},  403},
        {"/api/identity",                              {{"X-Tessaro-Token", "5a1d"}}, 403},
 // The query form is for the page alone.
        {std::string("/api/identity?token=") + kToken, {},                            403},
        {"/",                                          {},                            403},
        {"/?token=" + wrong,                           {},                            403},
        {std::string("/?token=") + kToken,             {},                            200},
        {"/api/identity",                              {{"X-Tessaro-Token", kToken}}, 200},
    };
    for (const auto& c : cases) {
        const auto res = bare.Get(c.path, c.headers);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
    }
    // The page holds its scripts and the chart library: nothing else is fetched.
    const auto page = bare.Get(std::string("/?token=") + kToken);
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("uPlot"), std::string::npos);
    EXPECT_EQ(page->body.find("<script src"), std::string::npos);
    // Writes and method runs are POST requests: a GET reaches nothing.
    for (const char* path :
         {"/api/write", "/api/method/run", "/api/method/abort", "/api/download"}) {
        const auto res = bare.Get(path, {
                                            {"X-Tessaro-Token", kToken}
        });
        ASSERT_TRUE(res);
        EXPECT_NE(res->status, 200) << path;
    }
    // A write without the token changes nothing.
    const auto refused =
        bare.Post("/api/write", R"({"name":"tag","value":"HACKED"})", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(served.get("/api/values?names=tag&read=1")["values"]["tag"]["value"], "TESSARO");
}

// A token is 32 lowercase hex characters, and two calls give different tokens. sameToken is true
// only for the whole token: a prefix, a longer text and the empty text all fail.
TEST(BrowserToken, TokensAreFreshAndComparedWhole) {
    const auto a = tool::newToken();
    const auto b = tool::newToken();
    EXPECT_EQ(a.size(), 32U);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(tool::sameToken(a, a));
    EXPECT_FALSE(tool::sameToken(a.substr(0, 31), a));
    EXPECT_FALSE(tool::sameToken(a + "0", a));
    EXPECT_FALSE(tool::sameToken("", a));
}

TEST(BrowserPages, IdentityTreeAndMenuPage) {
    Served served(true);
    // The identity names the device and manufacturer and reports a live connection. The icons are
    // embedded as PNG data URLs, not fetched by path.
    const Json id = served.get("/api/identity");
    EXPECT_EQ(id["deviceName"], "Tessaro S / QTx x3x / V7.1");
    EXPECT_EQ(id["manufacturer"], "Varnholt");
    EXPECT_TRUE(id["live"].get<bool>());
    for (const char* icon : {"deviceIcon", "manufacturerIcon"}) {
        // "iVBORw0KGgo" is the PNG signature in base64.
        EXPECT_EQ(id[icon].get<std::string>().rfind("data:image/png;base64,iVBORw0KGgo", 0), 0U);
    }

    // The tree starts at root_menu, whose first child leads to CALIBRATION two levels down. The
    // offline menu is a second root.
    const Json tree = served.get("/api/tree");
    EXPECT_EQ(tree["start"], "root_menu");
    const Json& root = tree["roots"][0];
    EXPECT_EQ(root["name"], "root_menu");
    EXPECT_EQ(root["children"][0]["name"], "matrix_parameters");
    EXPECT_EQ(root["children"][0]["children"][0]["name"], "group_select");
    EXPECT_EQ(root["children"][0]["children"][0]["children"][0]["name"], "CALIBRATION");
    EXPECT_EQ(tree["roots"][1]["name"], "offline_root_menu");

    // read=1 reads the page's values from the device first. The entry list keeps the menu's order,
    // and the fourth entry is a method, not a variable.
    const Json page = served.get("/api/menu/CALIBRATION?read=1");
    EXPECT_EQ(names(page),
              (std::vector<std::string>{"measured_parameter", "lower_range_value",
                                        "upper_range_value", "automatic_4mA", "automatic_20mA",
                                        "bias_pressure", "automatic_bias", "pressure_damping",
                                        "alarm_selection_code_1", "pressure_unit_edit"}));
    const auto& entries = page["entries"];
    EXPECT_EQ(entries[3]["kind"], "method");
    EXPECT_TRUE(entries[0]["dynamic"].get<bool>());
    // The range values are in the unit that pressure_unit_edit holds (a unit relation).
    const Json unit = served.get("/api/values?names=pressure_unit_edit");
    EXPECT_FALSE(entries[1]["unit"].get<std::string>().empty());
    EXPECT_EQ(entries[1]["unit"], unit["values"]["pressure_unit_edit"]["text"]);
    // An enumeration brings its entries for the list control.
    EXPECT_FALSE(entries[8]["definition"]["enumeration"].empty());
    // The chosen language section.
    EXPECT_EQ(served.get("/api/menu/CALIBRATION?lang=de")["label"], "GRUNDABGLEICH");
    // Menu names match exactly: the lowercase name finds no menu.
    served.get("/api/menu/calibration", 404);
}

TEST(BrowserPages, MenuConditionsFollowTheValues) {
    Served served(true);
    // With the switch at its starting value, the Simulation menu shows only switch_sim.
    EXPECT_EQ(names(served.get("/api/menu/simulation_menu?read=1")),
              (std::vector<std::string>{"switch_sim"}));
    // Only the Simulation menu makes the entry depend on the switch; ADDITIONAL FUNCT. and the
    // menu_Simulation list it always.
    for (const char* menu : {"ADDITIONAL_FUNCTION", "menu_Simulation"}) {
        const auto listed = names(served.get(std::string("/api/menu/") + menu));
        EXPECT_NE(std::find(listed.begin(), listed.end(), "simulation_current"), listed.end())
            << menu;
    }
    // Writing 1 to the switch is one accepted write, and after it the same page also lists
    // simulation_current.
    const Json w = served.post("/api/write", {
                                                 {"name",  "switch_sim"},
                                                 {"value", "1"         }
    });
    ASSERT_EQ(w["writes"].size(), 1U);
    EXPECT_TRUE(w["writes"][0]["accepted"].get<bool>()) << w;
    EXPECT_EQ(names(served.get("/api/menu/simulation_menu?read=1")),
              (std::vector<std::string>{"switch_sim", "simulation_current"}));
    // Puts the switch back to 0 after the check.
    served.post("/api/write", {
                                  {"name",  "switch_sim"},
                                  {"value", "0"         }
    });
}

TEST(BrowserWrite, CheckedSentAndAnswered) {
    Served served(true);
    // The write answers with the writes it sent, here one (command 145 with response code 0), and
    // with the variable's new value.
    const Json w = served.post("/api/write", {
                                                 {"name",  "lower_range_value"},
                                                 {"value", "0.5"              }
    });
    ASSERT_EQ(w["writes"].size(), 1U);
    EXPECT_EQ(w["writes"][0]["command"], 145);
    EXPECT_EQ(w["writes"][0]["code"], 0);
    EXPECT_EQ(w["variable"]["value"], 0.5);
    // The device holds it: read back.
    EXPECT_EQ(
        served.get(
            "/api/values?names=lower_range_value&read=1")["values"]["lower_range_value"]["value"],
        0.5);

    struct Refusal {
        const char* name;
        const char* value;
        int status;
        const char* says;
    };
    // Each refusal gives a status and a fragment that the error text must contain. Bad values get
    // 400, a read-only variable 403, and an unknown name 404.
    const Refusal refusals[] = {
        {"alarm_selection_code_1", "77",         400, "one of the enumeration's values"},
        {"simulation_current",     "30",         400, "3.6 to 22.5"                    },
        {"tag",                    "ABCDEFGHIJ", 400, "at most 8 characters"           },
        {"tag",                    "lower",      400, "packed ASCII"                   },
        {"lower_range_value",      "1e39",       400, "finite Single"                  },
        {"date",                   "2026-02-30", 400, "not a date"                     },
        {"date",                   "1899-12-31", 400, "not a date"                     },
        {"measured_parameter",     "1",          403, "read-only"                      },
        {"no_such_variable",       "1",          404, "no variable"                    },
    };
    for (const auto& r : refusals) {
        const Json answer = served.post("/api/write",
                                        {
                                            {"name",  r.name },
                                            {"value", r.value}
        },
                                        r.status);
        // value("error", "") yields an empty text when the answer has no error field, so the find
        // then fails and the case is reported.
        EXPECT_NE(answer.value("error", "").find(r.says), std::string::npos)
            << r.name << "=" << r.value << ": " << answer;
    }
    // A body that is JSON but not an object is refused before any name is looked at.
    served.post("/api/write", Json("not an object"), 400);
    // A real date in range is accepted, after the impossible and too early dates above were
    // refused.
    EXPECT_EQ(served.post("/api/write",
                          {
                              {"name",  "date"      },
                              {"value", "2027-03-04"}
    })["writes"][0]["accepted"],
              true);
}

TEST(BrowserWrite, EditActionsRunAsAHostRunsThem) {
    Served served(true);
    // The value before the write is read from the device itself, so the comparisons below show
    // what the device holds.
    const auto before = served.get(
        "/api/values?names=security_locking&read=1")["values"]["security_locking"]["value"];
    // 9999 would lock the device for good: the post-edit action puts back what the pre-edit
    // action saved, and that is what is written.
    const Json w = served.post("/api/write", {
                                                 {"name",  "security_locking"},
                                                 {"value", "9999"            }
    });
    EXPECT_EQ(w["variable"]["value"], before);
    EXPECT_EQ(
        served.get(
            "/api/values?names=security_locking&read=1")["values"]["security_locking"]["value"],
        before);
}

TEST(BrowserMethod, DialogsAnswersAndAbortOneAtATime) {
    Served served(true);
    // Abort answers 409 while nothing runs. Once a run has started, a second run and a write also
    // get 409 until it ends.
    served.post("/api/method/abort", Json::object(), 409); // nothing runs
    served.post("/api/method/run", {
                                       {"name", "automatic_4mA"}
    });
    served.post("/api/method/run",
                {
                    {"name", "automatic_20mA"}
    },
                409);
    // A write waits for the end of the run.
    served.post("/api/write",
                {
                    {"name",  "lower_range_value"},
                    {"value", "0.1"              }
    },
                409);
    // step() waits until the run stops at its first dialog, a choice between two options.
    Json state = served.step();
    ASSERT_TRUE(state.contains("step")) << state;
    const auto& step = state["step"];
    EXPECT_EQ(step["kind"], "select");
    EXPECT_EQ(step["options"].size(), 2U);
    const auto id = step["id"].get<std::uint64_t>();
    // An answer must name the step that is waiting: another id gets 409. A choice past the two
    // options gets 400.
    served.post("/api/method/answer",
                {
                    {"step",   id + 1},
                    {"choice", 0     }
    },
                409);
    served.post("/api/method/answer",
                {
                    {"step",   id},
                    {"choice", 2 }
    },
                400);
    // "Set as 4 mA value": command 37 goes to the device, the range is read back.
    served.post("/api/method/answer", {
                                          {"step",   id},
                                          {"choice", 0 }
    });
    // Waiting past the answered id makes sure the state shown belongs to the next step, not the
    // one just answered.
    state = served.step(id);
    ASSERT_TRUE(state["running"].get<bool>());
    bool sent37 = false;
    // The run's log is scanned for a line starting "Command 37 sent", whatever line it is.
    for (const auto& line : state["log"]) {
        sent37 = sent37 || line["text"].get<std::string>().starts_with("Command 37 sent");
    }
    EXPECT_TRUE(sent37) << state["log"];
    // While the method waits, the pages still answer.
    served.get("/api/menu/CALIBRATION?read=1");
    // Abort during a waiting step ends the run. Its state shows aborted, and the last log entry is
    // the end entry.
    served.post("/api/method/abort", Json::object());
    state = served.ended();
    EXPECT_TRUE(state["aborted"].get<bool>());
    EXPECT_EQ(state["log"].back()["kind"], "end");
    // Another run may start now.
    served.post("/api/method/run", {
                                       {"name", "automatic_4mA"}
    });
    served.step();
    served.post("/api/method/abort", Json::object());
    EXPECT_TRUE(served.ended()["aborted"].get<bool>());
    // An unknown method name gets 404.
    served.post("/api/method/run",
                {
                    {"name", "no_such_method"}
    },
                404);
}

TEST(BrowserMethod, ValueEntryKeepsToTheVariablesRange) {
    Served served(true);
    served.post("/api/method/run", {
                                       {"name", "sim_current"}
    });
    Json state = served.step();
    // Walk the dialogs until the current is asked for.
    for (int i = 0; i < 10 && state.contains("step") && state["step"]["kind"] != "value"; ++i) {
        const auto& st = state["step"];
        Json answer = {
            {"step", st["id"]}
        };
        if (st["kind"] == "select") {
            answer["choice"] = 0;
        }
        served.post("/api/method/answer", answer);
        state = served.step(st["id"].get<std::uint64_t>());
    }
    ASSERT_TRUE(state.contains("step")) << state;
    const auto& st = state["step"];
    ASSERT_EQ(st["kind"], "value");
    EXPECT_EQ(st["variable"], "simulation_current");
    // The value step carries the variable's range, whose minimum is 3.6. 30 lies outside it and is
    // refused with 400, which leaves the step waiting.
    EXPECT_NEAR(st["ranges"][0]["min"].get<double>(), 3.6, 1e-6);
    served.post("/api/method/answer",
                {
                    {"step",  st["id"]},
                    {"value", "30"    }
    },
                400);
    const auto valueStep = st["id"].get<std::uint64_t>();
    // 12.5 is accepted and reaches the device as the output current, which a device read then
    // confirms.
    served.post("/api/method/answer", {
                                          {"step",  valueStep},
                                          {"value", "12.5"   }
    });
    state = served.step(valueStep);
    EXPECT_EQ(
        served.get("/api/values?names=output_current&read=1")["values"]["output_current"]["value"],
        12.5);
    // The step after the value entry waits. Abort then starts the method's abort part, which may
    // show dialogs of its own.
    const auto waiting = state["step"]["id"].get<std::uint64_t>();
    served.post("/api/method/abort", Json::object());
    state = served.step(waiting);
    // Each of those dialogs is answered like the ones above, until the run stops.
    while (state["running"].get<bool>()) { // the abort method's own dialogs
        const auto at = state["step"]["id"].get<std::uint64_t>();
        Json answer = {
            {"step", at}
        };
        if (state["step"]["kind"] == "select") {
            answer["choice"] = 0;
        }
        served.post("/api/method/answer", answer);
        state = served.step(at);
    }
    // The abort method ended the simulation.
    EXPECT_EQ(served.get("/api/values?names=switch_sim&read=1")["values"]["switch_sim"]["value"],
              0);
}

TEST(BrowserStatus, BitsWithTextsAndClasses) {
    Served served(true);
    // The status has four groups of eight bits. A bit's set flag must agree with the group value
    // masked by the bit's mask: with value 0x81, for example, the bits with masks 0x80 and 0x01
    // are set and the others are not.
    const Json status = served.get("/api/status");
    ASSERT_EQ(status["groups"].size(), 4U);
    EXPECT_EQ(status["groups"][0]["name"], "device_status");
    for (const auto& group : status["groups"]) {
        ASSERT_EQ(group["bits"].size(), 8U) << group["name"];
        for (const auto& bit : group["bits"]) {
            EXPECT_EQ(bit["set"].get<bool>(),
                      (group["value"].get<unsigned>() & bit["mask"].get<unsigned>()) != 0);
        }
    }
    // Bit 0x80 of group 1: an error of the hardware class.
    EXPECT_EQ(status["groups"][1]["bits"][0]["mask"], 128);
    EXPECT_EQ(status["groups"][1]["bits"][0]["classes"], Json::array({"HARDWARE"}));
}

TEST(BrowserDataSet, UploadThenDownloadWithTheHooks) {
    Served served(true);
    // An upload reads the device's values, each marked with its origin, along with the device's
    // identity. Downloading that same data writes values and refuses or skips none.
    const Json data = served.get("/api/upload");
    ASSERT_TRUE(data["values"].contains("lower_range_value"));
    EXPECT_EQ(data["device"]["tag"], "TESSARO");
    EXPECT_EQ(data["values"]["lower_range_value"]["origin"], "device");
    const Json report = served.post("/api/download", data);
    EXPECT_FALSE(report.contains("aborted")) << report;
    EXPECT_FALSE(report["written"].empty());
    EXPECT_TRUE(report["refusals"].empty()) << report;
    EXPECT_TRUE(report["skipped"].empty()) << report;

    // A value the upload could not read is named, never written.
    Json notRead = data;
    // A value marked "not read" is reported under skipped and is not sent, so exactly one entry
    // names pressure_damping.
    notRead["values"]["pressure_damping"] = {
        {"value",  nullptr   },
        {"origin", "not read"},
        {"reason", "refused" }
    };
    const Json skipped = served.post("/api/download", notRead);
    ASSERT_EQ(skipped["skipped"].size(), 1U) << skipped;
    EXPECT_EQ(skipped["skipped"][0]["variable"], "pressure_damping");

    // Another device of the same type takes it only when asked.
    Json other = data;
    // A data set from another device id is refused with 409 unless the query allows another
    // device. Then values are written again.
    other["device"]["device_id"] = 7;
    served.post("/api/download", other, 409);
    EXPECT_FALSE(served.post("/api/download?to_other_device=1", other)["written"].empty());
    // An unknown variable in the values gets 400, and so does a body with no values at all.
    served.post("/api/download",
                {
                    {"values", {{"no_such_variable", 1}}}
    },
                400);
    served.post("/api/download",
                {
                    {"nothing", 1}
    },
                400);
}

TEST(BrowserOffline, ValuesAreTheHostsOwn) {
    Served served(false);
    // Without a device, the identity reports live false and the tree starts at the offline root
    // menu.
    EXPECT_FALSE(served.get("/api/identity")["live"].get<bool>());
    EXPECT_EQ(served.get("/api/tree")["start"], "offline_root_menu");
    // A write sets the host's value and sends nothing.
    const Json w = served.post("/api/write", {
                                                 {"name",  "tag" },
                                                 {"value", "PT-7"}
    });
    EXPECT_TRUE(w["writes"].empty());
    EXPECT_EQ(w["variable"]["value"], "PT-7");
    served.get("/api/upload", 409);
    EXPECT_FALSE(served.get("/api/trend")["live"].get<bool>());
}

TEST(BrowserTrend, SamplesArriveInOrderFromWhereTheCallerLeft) {
    Served served(true);
    Json t = served.get("/api/trend");
    // Polls up to 100 times, 50 ms apart (five seconds in all), until at least three samples
    // exist.
    for (int i = 0; i < 100 && t["next"].get<std::uint64_t>() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t = served.get("/api/trend");
    }
    ASSERT_GE(t["next"].get<std::uint64_t>(), 3U);
    // The four series are parallel arrays of equal length, and the times rise strictly from sample
    // to sample.
    EXPECT_EQ(t["time"].size(), t["pv"].size());
    EXPECT_EQ(t["time"].size(), t["current"].size());
    EXPECT_EQ(t["time"].size(), t["percent"].size());
    for (std::size_t i = 1; i < t["time"].size(); ++i) {
        EXPECT_GT(t["time"][i].get<double>(), t["time"][i - 1].get<double>());
    }
    // since=next asks for the samples from next on. from echoes it, and the count equals rest.next
    // minus next, so samples are numbered without gaps: with next 5 and rest.next 7, exactly two
    // samples come back.
    const auto next = t["next"].get<std::uint64_t>();
    const Json rest = served.get("/api/trend?since=" + std::to_string(next));
    EXPECT_EQ(rest["from"], next);
    EXPECT_EQ(rest["time"].size(), rest["next"].get<std::uint64_t>() - next);
}

// Answers every step of the running method with its first choice (or OK) until it waits for a
// value entry; the state at that entry.
Json walkToValueEntry(Served& served) {
    Json state = served.step();
    // Ten steps at most, so a method that never asks for a value cannot keep the loop going. The
    // state returned may then be a different step or the end.
    for (int i = 0; i < 10 && state.contains("step") && state["step"]["kind"] != "value"; ++i) {
        const auto& st = state["step"];
        Json answer = {
            {"step", st["id"]}
        };
        if (st["kind"] == "select") {
            answer["choice"] = 0;
        }
        served.post("/api/method/answer", answer);
        state = served.step(st["id"].get<std::uint64_t>());
    }
    return state;
}

TEST(BrowserMethod, AStepLeftWithoutAnswerAbortsTheRunThroughItsAbortMethods) {
    Served served(true);
    // A step left unanswered for 1.5 s aborts the run, instead of the default limit.
    served.browser().setMethodIdleLimit(std::chrono::milliseconds(1500));
    served.post("/api/method/run", {
                                       {"name", "sim_current"}
    });
    Json state = walkToValueEntry(served);
    ASSERT_EQ(state["step"]["kind"], "value") << state;
    // Any client finds the run and the step it waits at, and may answer it.
    httplib::Client other("127.0.0.1", served.port());
    other.set_default_headers({
        {"X-Tessaro-Token", kToken}
    });
    const auto seen = other.Get("/api/method");
    ASSERT_TRUE(seen);
    const Json found = Json::parse(seen->body);
    EXPECT_TRUE(found["running"].get<bool>());
    EXPECT_EQ(found["step"]["id"], state["step"]["id"]);
    EXPECT_LE(found["step"]["abortsIn"].get<double>(), 1.5);
    EXPECT_EQ(found["idleLimitSeconds"], 1.5);
    const auto at = state["step"]["id"].get<std::uint64_t>();
    // The second client's answer is accepted like the first client's would be, and the simulation
    // switch is then on.
    const auto answered = other.Post("/api/method/answer",
                                     Json{
                                         {"step",  at  },
                                         {"value", "12"}
    }
                                         .dump(),
                                     "application/json");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200) << answered->body;
    EXPECT_EQ(served.get("/api/values?names=switch_sim&read=1")["values"]["switch_sim"]["value"],
              1);
    // Nobody answers the next entry: the run ends aborted, and its abort method switched the
    // simulation off without asking anyone.
    state = served.ended();
    EXPECT_TRUE(state["aborted"].get<bool>());
    EXPECT_TRUE(state["timedOut"].get<bool>());
    EXPECT_TRUE(state["undone"].get<bool>());
    EXPECT_EQ(served.get("/api/values?names=switch_sim&read=1")["values"]["switch_sim"]["value"],
              0);
    // A new run starts afresh.
    served.post("/api/method/run", {
                                       {"name", "automatic_4mA"}
    });
    // A new run starts without the timed-out flag, and its run number is one more than the aborted
    // run's.
    const Json next = served.step();
    EXPECT_FALSE(next["timedOut"].get<bool>());
    EXPECT_EQ(next["run"], state["run"].get<std::uint64_t>() + 1);
    served.post("/api/method/abort", Json::object());
    served.ended();
}

TEST(BrowserMethod, TheEndNamesWhatWasSetWithLabelsFormatsAndUnits) {
    Served served(true);
    served.post("/api/method/run", {
                                       {"name", "automatic_4mA"}
    });
    // The first step is a select. Choice 0 sets the 4 mA value, and the loop that follows ends
    // only by Abort.
    const Json state = served.step();
    ASSERT_EQ(state["step"]["kind"], "select") << state;
    const auto id = state["step"]["id"].get<std::uint64_t>();
    served.post("/api/method/answer", {
                                          {"step",   id},
                                          {"choice", 0 }
    });
    served.step(id);
    // The loop ends only by Abort: what it set stays set, and nothing was undone.
    served.post("/api/method/abort", Json::object());
    const Json end = served.ended();
    EXPECT_TRUE(end["aborted"].get<bool>());
    EXPECT_FALSE(end["undone"].get<bool>());
    EXPECT_FALSE(end["timedOut"].get<bool>());
    // The last log entry lists what the run changed. The entry for lower_range_value must show the
    // same label, text and unit that /api/values gives for it, and must be marked as a setting.
    const Json& changed = end["log"].back()["changed"];
    const auto lrv = std::find_if(changed.begin(), changed.end(), [](const Json& c) {
        return c["variable"] == "lower_range_value";
    });
    ASSERT_NE(lrv, changed.end()) << changed;
    const Json shown =
        served.get("/api/values?names=lower_range_value")["values"]["lower_range_value"];
    EXPECT_EQ((*lrv)["label"], shown["label"]);
    EXPECT_EQ((*lrv)["text"], shown["text"]);
    EXPECT_EQ((*lrv)["unit"], shown["unit"]);
    EXPECT_FALSE((*lrv)["unit"].get<std::string>().empty());
    EXPECT_TRUE((*lrv)["setting"].get<bool>());
    // Aborted at its first prompt, it has at most read the pressure again: no setting.
    served.post("/api/method/run", {
                                       {"name", "automatic_4mA"}
    });
    served.step();
    served.post("/api/method/abort", Json::object());
    const Json again = served.ended();
    EXPECT_TRUE(again["aborted"].get<bool>());
    for (const auto& c : again["log"].back()["changed"]) {
        EXPECT_FALSE(c["setting"].get<bool>()) << c;
    }
}

TEST(BrowserPages, ConditionsReadAtConnectKeepEveryPagesChoices) {
    Served served(true);
    // Counts the enumeration entries offered for alarm_selection_code_1 on the CALIBRATION page,
    // or 0 if the entry is not there.
    const auto choices = [&] {
        const Json page = served.get("/api/menu/CALIBRATION");
        for (const auto& e : page["entries"]) {
            if (e.value("name", "") == "alarm_selection_code_1") {
                return e["definition"]["enumeration"].size();
            }
        }
        return std::size_t{0};
    };
    const auto first = choices();
    EXPECT_GT(first, 0U);
    // Visiting TRANSMITTER INFO reads the firmware number again: the choices stay.
    served.get("/api/menu/TRANSMITTER_INFO?read=1");
    EXPECT_EQ(choices(), first);
    EXPECT_FALSE(served.get("/api/identity").contains("connect"));
}

TEST(BrowserServer, OnlyItsOwnHostAndOriginAreAnswered) {
    Served served(true);
    // The name is allowed in mixed case, and the request with it in lowercase is answered, so host
    // names are compared without regard to case.
    served.server().allowHost("Tessaro.Plant");
    const std::string port = std::to_string(served.port());
    httplib::Client bare("127.0.0.1", served.port());
    struct Case {
        const char* what;
        httplib::Headers headers;
        bool post;
        int status;
    };
    const auto with = [&](httplib::Headers h) {
        h.emplace("X-Tessaro-Token", kToken);
        return h;
    };
    // A Host header must name the loopback address, localhost or an allowed name, together with
    // the server's own port: another port or no port gets 403. An Origin, when sent, must be the
    // server's own; no Origin is accepted, and "null" is refused.
    const Case cases[] = {
        {"its address",               with({{"Host", "127.0.0.1:" + port}}),          false, 200},
        {"localhost",                 with({{"Host", "localhost:" + port}}),          false, 200},
        {"an allowed name",           with({{"Host", "tessaro.plant:" + port}}),      false, 200},
        {"a foreign name",            with({{"Host", "attacker.example:" + port}}),   false, 403},
        {"another port",              with({{"Host", "127.0.0.1:1"}}),                false, 403},
        {"no port",                   with({{"Host", "127.0.0.1"}}),                  false, 403},
        {"a foreign name, POST",      with({{"Host", "attacker.example:" + port}}),   true,  403},
        {"its own origin",            with({{"Origin", "http://127.0.0.1:" + port}}), true,  200},
        {"no origin (not a browser)", with({}),                                       true,  200},
        {"a foreign origin",          with({{"Origin", "http://attacker.example"}}),  true,  403},
        {"the null origin",           with({{"Origin", "null"}}),                     true,  403},
        {"another port's origin",     with({{"Origin", "http://127.0.0.1:1"}}),       true,  403},
    };
    for (const auto& c : cases) {
        // POST cases write user_text and GET cases read the identity. The token is valid in every
        // case, so only Host and Origin decide.
        const auto res = c.post
                             ? bare.Post("/api/write", c.headers,
                                         R"({"name":"user_text","value":"X"})", "application/json")
                             : bare.Get("/api/identity", c.headers);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    }
    // The page itself is refused under a foreign name too.
    const auto page =
        bare.Get(std::string("/?token=") + kToken, {
                                                       {"Host", "attacker.example:" + port}
    });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
}

// A loopback TCP connection to the server that sends what it is told and nothing more.
class RawConnection {
  public:
    // Opens a TCP socket to the loopback address at the given port. connected_ records whether
    // connect succeeded, and the destructor closes the socket either way.
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0; // NOLINT
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    [[nodiscard]] bool connected() const { return connected_; }
    // MSG_NOSIGNAL makes a send to a connection the server already closed return an error instead
    // of raising SIGPIPE.
    void send(std::string_view bytes) const {
        ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Whether the server closed the connection within `wait` (it sends nothing first).
    [[nodiscard]] bool closedWithin(std::chrono::milliseconds wait) const {
        // Turns the wait into seconds and microseconds: 500 ms gives 0 s and 500000 µs.
        timeval limit{static_cast<time_t>(wait.count() / 1000),
                      static_cast<suseconds_t>((wait.count() % 1000) * 1000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        std::array<char, 256> buffer{};
        // recv returns 0 on an orderly close and -1 when the wait runs out. Since the server sends
        // nothing first, a result of 0 or more counts as closed.
        return ::recv(fd_, buffer.data(), buffer.size(), 0) >= 0;
    }

  private:
    int fd_;
    bool connected_ = false;
};

TEST(BrowserServer, IdleAndSlowConnectionsNeverHoldThePage) {
    Served served(true);
    // More silent connections than the server has workers, and some sending their request a
    // line at a time: the page's requests are still answered at once (cpp-httplib's own reads
    // would keep each silent connection for 5 seconds).
    std::vector<std::unique_ptr<RawConnection>> silent;
    // Forty connections, of which every fourth (ten in all) sends a request line with no end of
    // headers. The others send nothing.
    for (int i = 0; i < 40; ++i) {
        silent.push_back(std::make_unique<RawConnection>(served.port()));
        ASSERT_TRUE(silent.back()->connected());
        if (i % 4 == 0) {
            silent.back()->send("GET /api/identity HTTP/1.1\r\n");
        }
    }
    // The pause gives the server time to accept the silent connections before the page's client
    // asks anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    httplib::Client page("127.0.0.1", served.port());
    // Two seconds for connecting and for reading: each of the three requests must be answered well
    // inside the time a silent connection could hold a worker.
    page.set_connection_timeout(std::chrono::seconds(2));
    page.set_read_timeout(std::chrono::seconds(2));
    for (int i = 0; i < 3; ++i) {
        const auto res = page.Get("/api/tree", {
                                                   {"X-Tessaro-Token", kToken}
        });
        ASSERT_TRUE(res) << "request " << i << " not answered: " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
    }
}

TEST(BrowserServer, ARequestThatNeverCompletesIsLetGo) {
    Served served(true);
    // One header line every half second: each read is quick, the request never ends.
    RawConnection slow(served.port());
    ASSERT_TRUE(slow.connected());
    bool closed = false;
    // Sixteen rounds of up to 500 ms each, eight seconds at most. Every round sends one more
    // header line, so no read waits long, yet the request never ends.
    for (int i = 0; i < 16 && !closed; ++i) {
        slow.send(i == 0 ? "GET /api/identity HTTP/1.1\r\n" : "X-Filler: 1\r\n");
        closed = slow.closedWithin(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(closed) << "the connection was still open after 8 s";
}

TEST(BrowserServer, ErrorsQuoteAShortExcerptOfTheInput) {
    Served served(true);
    // 100000 characters: the error text must quote only an excerpt. The second case starts with a
    // two-byte UTF-8 character, so the excerpt must not cut a character in half.
    const std::string huge(100000, '7');
    httplib::Client client("127.0.0.1", served.port());
    struct Case {
        const char* path;
        std::string body;
        int status;
    };
    // Bad values get 400, unknown names 404, and JSON cut off or malformed 400. In every case the
    // body stays under 600 bytes and the error text is valid UTF-8.
    const Case cases[] = {
        {"/api/write",      Json{{"name", "pressure_damping"}, {"value", huge + "x"}}.dump(), 400},
        {"/api/write",      Json{{"name", "tag"}, {"value", "ä" + huge}}.dump(),             400},
        {"/api/write",      Json{{"name", huge}, {"value", "1"}}.dump(),                      404},
        {"/api/method/run", Json{{"name", huge}}.dump(),                                      404},
        {"/api/write",      "{\"name\": \"" + huge,                                           400},
        {"/api/write",      "{\"name\": " + huge + "]",                                       400},
    };
    for (const auto& c : cases) {
        const auto res = client.Post(c.path,
                                     {
                                         {"X-Tessaro-Token", kToken}
        },
                                     c.body, "application/json");
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << res->body.substr(0, 200);
        EXPECT_LT(res->body.size(), 600U) << res->body.substr(0, 200);
        const Json answer = Json::parse(res->body);
        EXPECT_TRUE(isUtf8Text(answer["error"].get<std::string>()));
    }
    // A short entry is quoted whole.
    const Json whole = served.post("/api/write",
                                   {
                                       {"name",  "pressure_damping"},
                                       {"value", "abc"             }
    },
                                   400);
    EXPECT_EQ(whole["error"].get<std::string>().rfind("\"abc\" is not", 0), 0U) << whole;
}

// A write from the page is kept in the device records before it is sent; records that cannot be
// written keep the write from being made.
TEST(BrowserRecords, AWriteIsRecordedBeforeItIsMadeOrNotMadeAtAll) {
    // The folder name carries the process id, so runs at the same time do not share records. It is
    // removed before and after the test.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tessaro-browser-records-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    tool::Trail trail("sqlite:" + (folder / "records.sqlite").string(), false);
    {
        Served served(true);
        served.browser().keepRecords(&trail);
        const Json w =
            served.post("/api/write", {
                                          {"name",  "pressure_damping"},
                                          {"value", "2.5"             }
        });
        ASSERT_TRUE(w["writes"][0]["accepted"].get<bool>()) << w;
        // The accepted write left exactly one record, for pressure_damping, with status done,
        // response 0, and 2.5 as the value after.
        const auto changes = trail.records().history({});
        ASSERT_EQ(changes.size(), 1U);
        EXPECT_EQ(changes[0].variable, "pressure_damping");
        EXPECT_EQ(changes[0].status, "done");
        EXPECT_EQ(changes[0].response, 0);
        EXPECT_EQ(changes[0].after, "2.5");
    }
    {
        // No records file can be made under this path. The write is then not sent at all, and the
        // simulator's own value of pressure_damping stays what it was.
        tool::Trail gone("sqlite:/proc/no-such/records.sqlite", false);
        Served served(true);
        served.browser().keepRecords(&gone);
        const double damping = served.device().number("pressure_damping");
        const Json w = served.post("/api/write", {
                                                     {"name",  "pressure_damping"},
                                                     {"value", "7"               }
        });
        EXPECT_FALSE(w["writes"][0]["accepted"].get<bool>()) << w;
        EXPECT_NE(w["writes"][0]["text"].get<std::string>().find("cannot be recorded"),
                  std::string::npos)
            << w;
        EXPECT_EQ(served.device().number("pressure_damping"), damping);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
