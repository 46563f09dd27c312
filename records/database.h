// One connection to the device records' database, SQLite or PostgreSQL, behind the few calls the
// records need: a statement with bound parameters, and a transaction. SQL is never built from
// values: every value travels as a parameter ($1, $2, ...).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// The records cannot be reached, read or written; the message never holds a password.
class RecordsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using Param = std::optional<std::string>; // nullopt: NULL
using Row = std::vector<std::optional<std::string>>;

enum class Dialect { Sqlite, Postgres };

class Database {
  public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database() = default;

    [[nodiscard]] virtual Dialect dialect() const = 0;
    // Runs one statement with $1, $2, ... bound to `params` and returns its rows as text.
    virtual std::vector<Row> run(std::string_view sql, const std::vector<Param>& params = {}) = 0;
    // Runs `work` in one transaction: all of it is kept, or (when it throws) none of it.
    virtual void transaction(const std::function<void()>& work) = 0;
};

// Opens the database a records URL names: "sqlite:PATH" or "postgresql://..." (also
// "postgres://"). Throws RecordsError.
std::unique_ptr<Database> openDatabase(const std::string& url);
std::unique_ptr<Database> openSqlite(const std::string& path);
std::unique_ptr<Database> openPostgres(const std::string& url);

// The URL as it may be shown: a password in it is replaced by "***".
std::string redacted(const std::string& url);

} // namespace records
