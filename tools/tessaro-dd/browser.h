// The device browser's model: what the web page asks for, answered from one substitute host
// (with the transmitter attached when there is one) as JSON documents. The HTTP side is in
// serve.h; this part knows nothing of requests.
//
// Every call may come from another thread: the host is used by one call at a time. A method
// runs on a thread of its own and lets other calls use the host while it waits for the user.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "substitute/host.h"

namespace tool {

using Json = nlohmann::ordered_json;

// A call that cannot be answered: the HTTP status it stands for and one line for the user.
struct ApiError : std::runtime_error {
    ApiError(int code, const std::string& message) : std::runtime_error(message), status(code) {}
    int status;
};

class Trail;

class DeviceBrowser {
  public:
    // `host` has the device attached when `source` names one ("" = offline: the values are
    // the host's own).
    DeviceBrowser(std::unique_ptr<substitute::Host> host, std::string source);
    ~DeviceBrowser();
    DeviceBrowser(const DeviceBrowser&) = delete;
    DeviceBrowser& operator=(const DeviceBrowser&) = delete;

    [[nodiscard]] bool live() const;

    // IKernelInformation's answers with both icons as PNG data URLs, and the device's identity
    // when one is attached.
    Json identity(const std::string& language);
    // The menus below the online and the offline root, and the standard menu entries.
    Json tree(const std::string& language);
    // One menu as a page: its entries in order with labels, values, units, qualifiers and
    // what an edit control needs. `read`: variables are read from the device first.
    Json menu(const std::string& name, const std::string& language, bool read);
    // A variable's whole definition as the host holds it after ComputeVarAttrs.
    Json variable(const std::string& name, const std::string& language);
    // Current values of the named variables (read from the device first when `read`).
    Json values(const std::vector<std::string>& names, const std::string& language, bool read);
    // Checks `text` against the variable's definition, runs the pre-edit actions, sets the
    // value, runs the post-edit actions and writes what changed to the device with the
    // post-write actions and refresh relations after it.
    Json write(const std::string& name, const std::string& text, const std::string& language);
    // The device status byte and the additional status groups with every bit's text and
    // classes (read from the device when one is attached).
    Json status(const std::string& language);
    // The data set as `tessaro-dd upload` writes it.
    Json upload();
    // Downloads a data set document with the download hooks around the writes.
    // A data set uploaded from another device of the same type is written only with
    // `toOtherDevice`.
    Json download(const nlohmann::json& document, const std::string& language,
                  bool toOtherDevice = false);
    // Samples of PV, current and percent of range from sequence number `since` on; the first
    // call starts the sampling (10 per second, the last hour kept).
    Json trend(std::uint64_t since);

    // Method runs: one at a time. A run lives on the server, whoever started it: any page may
    // ask for its state and answer or abort it. A step left without an answer for `idleLimit`
    // (10 minutes unless set) aborts the run through its abort methods.
    void setMethodIdleLimit(std::chrono::milliseconds idleLimit);
    // Keeps every write to the device in `trail` (null: nothing is kept), before it is made; a
    // write that cannot be recorded is not made.
    void keepRecords(Trail* trail);
    Json startMethod(const std::string& name, const std::string& language);
    Json methodState();
    Json answerMethod(const nlohmann::json& answer);
    Json abortMethod();

    struct State; // browser_state.h

  private:
    std::optional<std::int64_t> recordWrite(substitute::Host& host, const std::u16string& name,
                                            const substitute::Host::ValueCache& before);
    void finishWrite(std::optional<std::int64_t> change, std::optional<int> response, bool done,
                     const std::string& why);

    std::unique_ptr<State> s_;
};

} // namespace tool
