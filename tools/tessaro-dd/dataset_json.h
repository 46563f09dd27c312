// The data set as JSON, the same document for `upload`, `download` and the device browser:
//   {"format": "tessaro-dd data set", "version": 2,
//    "description": {"server": ..., "manufacturer_id": 17, "device_type": 7, "device_revision": 7},
//    "device": {"manufacturer_id": ..., "device_type": ..., "device_revision": ...,
//               "device_id": ..., "tag": ...},
//    "values": {VARIABLE: {"value": V, "origin": "device", "command": C, "response": R}
//                       | {"value": V, "origin": "edited"}
//                       | {"value": null, "origin": "not read", "reason": TEXT}, ...}}
#pragma once

#include <nlohmann/json.hpp>

#include "substitute/dataset.h"
#include "substitute/host.h"

namespace tool {

// A value as a data set holds it: text, a number, or null when there is none.
nlohmann::ordered_json valueJson(const host::Variant& v);

// The document of an uploaded data set.
nlohmann::ordered_json dataSetDocument(const substitute::DataSet& data);

// A data-set document with its values typed after each variable's definition; the host's cache
// is left as it was. Throws UsageError naming what is wrong: not a data set (or one cut short),
// an older document that does not say where its values came from, an unknown variable or origin,
// or a value the variable cannot hold.
substitute::DataSet readDataSet(substitute::Host& host, const nlohmann::json& document);

// What a download did, as JSON: written variables, refusals with their response codes, skipped
// variables with the reason, and the text of a hook that stopped it.
nlohmann::ordered_json downloadReport(const substitute::DownloadReport& report);

} // namespace tool
