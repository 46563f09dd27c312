#include "trail.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "session.h"

namespace tool {

std::string defaultRecordsUrl() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        return std::string("sqlite:") + data + "/tessaro-dd/records.sqlite";
    }
    const char* home = std::getenv("HOME");
    return std::string("sqlite:") + (home != nullptr ? home : ".") +
           "/.local/share/tessaro-dd/records.sqlite";
}

Trail::Trail(std::string url, bool off)
    : url_(url.empty() ? defaultRecordsUrl() : std::move(url)), off_(off) {}

records::Records& Trail::records() {
    if (!records_) {
        records_ = std::make_unique<records::Records>(url_);
    }
    return *records_;
}

std::string Trail::shownUrl() const {
    return records::redacted(url_);
}

std::optional<std::int64_t> Trail::seen(substitute::LiveLink& link, const std::string& deviceUrl,
                                        const std::u16string& tag) {
    if (off_) {
        return std::nullopt;
    }
    const auto& id = link.identity();
    records::DeviceSeen d;
    d.manufacturer = id.manufacturer;
    d.deviceType = id.deviceType;
    d.deviceRevision = id.deviceRevision;
    d.deviceId = id.deviceId;
    d.tag = utf8(tag);
    d.url = records::redacted(deviceUrl);
    return records().seen(d);
}

std::string Trail::user() {
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
        return pw->pw_name;
    }
    const char* name = std::getenv("USER");
    return name != nullptr ? name : "uid " + std::to_string(geteuid());
}

} // namespace tool
