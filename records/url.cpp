#include <algorithm>
#include <string_view>

#include "records/database.h"

namespace records {

std::string redacted(const std::string& url) {
    std::string out = url;
    // scheme://user:password@host...
    if (const auto scheme = out.find("://"); scheme != std::string::npos) {
        const auto start = scheme + 3;
        const auto end = std::min(out.find_first_of("/?#", start), out.size());
        const auto at = out.rfind('@', end);
        if (at != std::string::npos && at >= start) {
            const auto colon = out.find(':', start);
            if (colon != std::string::npos && colon < at) {
                out.replace(colon + 1, at - colon - 1, "***");
            }
        }
    }
    // ...?password=...&
    constexpr std::string_view kKey = "password=";
    for (auto at = out.find(kKey); at != std::string::npos; at = out.find(kKey, at + 1)) {
        if (at == 0 || (out[at - 1] != '?' && out[at - 1] != '&')) {
            continue;
        }
        const auto from = at + kKey.size();
        const auto to = std::min(out.find('&', from), out.size());
        out.replace(from, to - from, "***");
    }
    return out;
}

std::unique_ptr<Database> openDatabase(const std::string& url) {
    constexpr std::string_view kSqlite = "sqlite:";
    if (url.starts_with(kSqlite) && url.size() > kSqlite.size()) {
        return openSqlite(url.substr(kSqlite.size()));
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return openPostgres(url);
    }
    throw RecordsError("records URL \"" + redacted(url) +
                       "\": give sqlite:PATH or postgresql://...");
}

} // namespace records
