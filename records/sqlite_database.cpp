// The records in an SQLite file: write-ahead log, full synchronisation, so that a recorded change
// is on disk before it is reported and a killed process never leaves the file unreadable.
#include <sqlite3.h>

#include <filesystem>

#include "records/database.h"

namespace records {
namespace {

class SqliteDatabase final : public Database {
  public:
    explicit SqliteDatabase(const std::string& path) : path_(path) {
        if (const auto folder = std::filesystem::path(path).parent_path(); !folder.empty()) {
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
        }
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw RecordsError("cannot open the records " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000); // another process may be writing
        SqliteDatabase::run("PRAGMA journal_mode=WAL", {});
        SqliteDatabase::run("PRAGMA synchronous=FULL", {});
        SqliteDatabase::run("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteDatabase() override { sqlite3_close(db_); }

    [[nodiscard]] Dialect dialect() const override { return Dialect::Sqlite; }

    std::vector<Row> run(std::string_view sql, const std::vector<Param>& params) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK) {
            fail("cannot prepare a statement");
        }
        const Statement guard{stmt};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (at == 0) {
                continue;
            }
            const int rc =
                params[i] ? sqlite3_bind_text(stmt, at, params[i]->data(),
                                              static_cast<int>(params[i]->size()), SQLITE_TRANSIENT)
                          : sqlite3_bind_null(stmt, at);
            if (rc != SQLITE_OK) {
                fail("cannot bind a value");
            }
        }
        std::vector<Row> rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                return rows;
            }
            if (rc != SQLITE_ROW) {
                fail("cannot run a statement");
            }
            Row row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = sqlite3_column_text(stmt, c);
                if (text == nullptr) {
                    row.emplace_back();
                } else {
                    row.emplace_back(
                        std::string(reinterpret_cast<const char*>(text),
                                    static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
            rows.push_back(std::move(row));
        }
    }

    void transaction(const std::function<void()>& work) override {
        run("BEGIN IMMEDIATE", {});
        try {
            work();
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        run("COMMIT", {});
    }

  private:
    struct Statement {
        explicit Statement(sqlite3_stmt* s) : stmt(s) {}
        sqlite3_stmt* stmt;
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        ~Statement() { sqlite3_finalize(stmt); }
    };

    [[noreturn]] void fail(const std::string& what) {
        throw RecordsError("records " + path_ + ": " + what + ": " + sqlite3_errmsg(db_));
    }

    std::string path_;
    sqlite3* db_ = nullptr;
};

} // namespace

std::unique_ptr<Database> openSqlite(const std::string& path) {
    return std::make_unique<SqliteDatabase>(path);
}

} // namespace records
