// The device records on the command line: `devices`, `history`, `versions`, `diff` and `report`
// read what the device verbs keep (see trail.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/connect.h"
#include "session.h"
#include "verb.h"

namespace tool {

class RecordsVerbs {
  public:
    RecordsVerbs(Verbs& verbs, Options& options);
    ~RecordsVerbs();
    RecordsVerbs(const RecordsVerbs&) = delete;
    RecordsVerbs& operator=(const RecordsVerbs&) = delete;
    // Runs a records verb when one was given; `device` is the --device argument (a device id, a
    // tag, or a device URL to ask).
    // `keyed` gives a URL the command line's pre-shared key options (for scan).
    std::optional<int>
    dispatch(const std::string& device,
             const std::function<hartlink::DeviceUrl(const std::string&)>& keyed);

  private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace tool
