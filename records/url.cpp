#include <regex>

#include "records/database.h"

namespace records {

std::string redacted(const std::string& url) {
    // scheme://user:password@host... and a password=... parameter
    static const std::regex inAuthority(R"(^([a-z]+://[^:/@?]*):[^@/?]*@)");
    static const std::regex inQuery(R"(([?&]password=)[^&]*)");
    std::string out = std::regex_replace(url, inAuthority, "$1:***@");
    return std::regex_replace(out, inQuery, "$1***");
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
