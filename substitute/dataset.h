// The device's whole data set as a host moves it: upload reads every device variable through
// the command that carries it and records where each value came from; download writes back
// only values that were read from a device or edited on purpose, with the download hooks of
// the device description around the writes, and reports every write the device refused and
// every value it skipped.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"
#include "substitute/live_link.h"

namespace substitute {

class Host;

// Where a value of a data set came from.
enum class Origin {
    Device,  // read from the device: `command` answered with `responseCode`
    Edited,  // set by a person on purpose after the upload
    NotRead, // never read: `reason` says why; there is no value
};

struct DataValue {
    std::u16string name;
    host::Variant value; // Empty when not read
    Origin origin = Origin::NotRead;
    std::int16_t command = -1;
    std::uint8_t responseCode = 0;
    std::u16string reason;
};

struct DataSet {
    // The device the values were read from, and the device the description that read them is
    // made for.
    DeviceIdentity device;
    DeviceIdentity description = describedDevice();
    std::vector<DataValue> values;

    [[nodiscard]] std::vector<const DataValue*> notRead() const;
};

// Called with (done, total) while uploading.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

// Reads the data set from the device of the attached link. A read the device refuses, or that
// the link cannot carry, leaves its variables marked as not read; after a transport failure
// the remaining variables are not asked for.
DataSet upload(Host& host, const Progress& progress = {});

struct Refusal {
    std::u16string variable;
    std::int16_t command = 0;
    std::uint8_t code = 0;
    std::u16string text;
};

struct Skipped {
    std::u16string variable;
    std::u16string reason;
};

struct DownloadReport {
    // Set when a hook stopped the download: the text of __QMX__abort_process.
    std::u16string aborted;
    std::vector<std::u16string> written;
    std::vector<Refusal> refusals;
    // Writable variables with no value read from a device or edited on purpose.
    std::vector<Skipped> skipped;
};

struct DownloadOptions {
    // A data set uploaded from one device may go to another device of the same type only when
    // asked for.
    bool toOtherDevice = false;
    // Called before each write with the command that carries it: a throw stops the download
    // before that write (the post-download hook still runs, and `aborted` says why).
    std::function<void(const DataValue& value, std::int16_t command)> beforeWrite;
    // Called after each write with the device's answer and whether the device took the value.
    std::function<void(const DataValue& value, const Exchange& answer, bool taken)> afterWrite;
};

// The data set is not for the device (or description) it is to be written to; nothing has been
// written.
class DataSetRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes the writable variables of `data` that were read from a device or edited on purpose to
// the device of the attached link. Throws DataSetRefused before anything is written when the
// data set was made for another type of device, with another description, or (unless
// `options.toOtherDevice`) from another device. A write the link cannot carry ends the download
// with the link's error, after the post-download hook has run to lock the device again.
DownloadReport download(Host& host, const DataSet& data, const DownloadOptions& options = {});

} // namespace substitute
