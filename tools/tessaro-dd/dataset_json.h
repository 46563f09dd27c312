// The data set as JSON, the same document for `upload`, `download` and the device browser:
// {"device": TAG, "values": {VARIABLE: VALUE, ...}}.
#pragma once

#include <nlohmann/json.hpp>

#include "substitute/dataset.h"
#include "substitute/host.h"

namespace tool {

// The document of an uploaded data set, with the tag the host holds as the device name.
nlohmann::ordered_json dataSetDocument(substitute::Host& host, const substitute::DataSet& data);

// The values of a data-set document typed after each variable's definition (the host's cache
// is used to type them and keeps the last one). Throws UsageError naming what is wrong: no
// "values" object, an unknown variable or a value the variable cannot hold.
substitute::DataSet readDataSet(substitute::Host& host, const nlohmann::json& document);

// What a download did, as JSON: written variables, refusals with their response codes, and
// the text of a hook that stopped it.
nlohmann::ordered_json downloadReport(const substitute::DownloadReport& report);

} // namespace tool
