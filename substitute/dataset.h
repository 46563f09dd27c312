// The device's whole data set as a host moves it: upload reads every device variable through
// the command that carries it; download writes a data set back with the download hooks of
// the device description around the writes and reports every write the device refused.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"

namespace substitute {

class Host;

using DataSet = std::vector<std::pair<std::u16string, host::Variant>>;

// Called with (done, total) while uploading.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

// Reads the data set from the device of the attached link. Throws what the link throws.
DataSet upload(Host& host, const Progress& progress = {});

struct Refusal {
    std::u16string variable;
    std::int16_t command = 0;
    std::uint8_t code = 0;
    std::u16string text;
};

struct DownloadReport {
    // Set when a hook stopped the download: the text of __QMX__abort_process.
    std::u16string aborted;
    std::vector<std::u16string> written;
    std::vector<Refusal> refusals;
};

// Writes the writable variables of `data` to the device of the attached link.
DownloadReport download(Host& host, const DataSet& data);

// The text a command's definition gives its response code, in the host's language.
std::u16string responseText(Host& host, std::int16_t command, std::uint8_t code);

} // namespace substitute
