// What the command line keeps in the device records: the devices it talks to, the data sets it
// uploads and downloads, and every change it makes to a device, recorded before it is made.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "records/records.h"
#include "substitute/dataset.h"
#include "substitute/live_link.h"

namespace tool {

class Trail {
  public:
    // `url` empty: the default file in the user's data folder; `off`: nothing is kept.
    Trail(std::string url, bool off);

    [[nodiscard]] bool off() const { return off_; }
    // The records, opened on first use. Throws records::RecordsError.
    records::Records& records();
    // The records URL as it may be shown.
    [[nodiscard]] std::string shownUrl() const;

    // Records the device of `link` as seen now (asking its identity where not known yet);
    // returns its record id, or nothing when records are off.
    std::optional<std::int64_t> seen(substitute::LiveLink& link, const std::string& deviceUrl,
                                     const std::u16string& tag = {});

    // Who makes the changes: the operating system user.
    [[nodiscard]] static std::string user();

  private:
    std::string url_;
    bool off_;
    std::unique_ptr<records::Records> records_;
};

// A value as the trail shows it: as a data set holds it (text in quotes, or the number), so that
// values before (from the last version) and after read alike.
std::string trailValue(const host::Variant& v);

// A data set as a version of the device with record id `device`, kept by the current user.
records::Version versionOf(std::int64_t device, const std::string& kind,
                           const substitute::DataSet& data);

// Downloads `data` as one operation of the trail, each write recorded before it is made and
// finished with the device's answer, and keeps what was downloaded as a version. A download that
// never ends (the process killed) shows as started, with the writes made so far. Throws
// records::RecordsError when the operation cannot be recorded (nothing is written then),
// std::runtime_error when its end cannot (the writes are made and recorded), and what
// substitute::download throws (a refused data set is recorded as refused).
substitute::DownloadReport recordedDownload(substitute::Host& host, const substitute::DataSet& data,
                                            substitute::DownloadOptions how, Trail& trail,
                                            std::int64_t device, const std::string& source);

// The default records: $XDG_DATA_HOME/tessaro-dd/records.sqlite (~/.local/share/... without it).
std::string defaultRecordsUrl();

} // namespace tool
