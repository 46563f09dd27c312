// A loaded substitute host with the command line's settings applied.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dd/common/call.h"
#include "substitute/host.h"

namespace tool {

class Trail;

struct Options {
    std::vector<std::string> sets; // VAR=VALUE
    std::string language;
    int unlockCode = dd::kFactoryUnlockCode;
    // Attaches the transmitter of --device to each host opened (none: no device).
    std::function<void(substitute::Host&)> attach;
    // Set by the program, which ends right after its verb: the verbs leave their host to the end
    // of the process (finishWith) instead of taking it apart.
    bool hostsLastUntilExit = false;
    // The device records of this run (--records, --no-records), and the --device URL it talks to.
    Trail* trail = nullptr;
    std::string deviceUrl;
};

// Loads the component into a new substitute host and applies --set and --lang.
std::unique_ptr<substitute::Host> openHost(const Options& options);

// Ends a verb's use of its host: taken apart now, or, with options.hostsLastUntilExit and no
// device attached, kept until the process ends. Taking a loaded host apart frees its thousands
// of objects one by one, a tenth of a short verb's run, where the system takes the memory back
// at once; a host talking to a device is always taken apart, so that its link ends its session.
void finishWith(std::unique_ptr<substitute::Host> host, const Options& options);

// The item kind named on the command line (singular or plural), or throws.
host::ItemKind kindFromName(const std::string& name);
std::string kindName(std::int32_t kind);

std::string utf8(std::u16string_view text);
std::u16string utf16(std::string_view text);

// Thrown for a wrong command line: printed without "error in host call" wording.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace tool
