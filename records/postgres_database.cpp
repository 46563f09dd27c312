// The records in a PostgreSQL database, shared by several device-manager servers. Each statement
// outside a transaction is a transaction of its own.
#include <pqxx/pqxx>

#include "records/database.h"

namespace records {
namespace {

class PostgresDatabase final : public Database {
  public:
    explicit PostgresDatabase(const std::string& url) : shown_(redacted(url)) {
        try {
            connection_ = std::make_unique<pqxx::connection>(url);
        } catch (const std::exception& e) {
            throw RecordsError("cannot open the records " + shown_ + ": " + withoutUrl(e.what()));
        }
    }

    [[nodiscard]] Dialect dialect() const override { return Dialect::Postgres; }

    std::vector<Row> run(std::string_view sql, const std::vector<Param>& params) override {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& p : params) {
            values.push_back(p ? p->c_str() : nullptr);
        }
        try {
            if (work_) {
                return rowsOf(work_->exec_params(std::string(sql),
                                                 pqxx::prepare::make_dynamic_params(values)));
            }
            pqxx::work w(*connection_);
            auto rows =
                rowsOf(w.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(values)));
            w.commit();
            return rows;
        } catch (const pqxx::failure& e) {
            throw RecordsError("records " + shown_ + ": " + withoutUrl(e.what()));
        }
    }

    void transaction(const std::function<void()>& work) override {
        try {
            work_ = std::make_unique<pqxx::work>(*connection_);
        } catch (const pqxx::failure& e) {
            throw RecordsError("records " + shown_ + ": " + withoutUrl(e.what()));
        }
        try {
            work();
            work_->commit();
        } catch (const pqxx::failure& e) {
            work_.reset();
            throw RecordsError("records " + shown_ + ": " + withoutUrl(e.what()));
        } catch (...) {
            work_.reset();
            throw;
        }
        work_.reset();
    }

  private:
    static std::vector<Row> rowsOf(const pqxx::result& result) {
        std::vector<Row> rows;
        for (const auto& r : result) {
            Row row;
            for (const auto& field : r) {
                row.emplace_back(field.is_null() ? std::nullopt
                                                 : std::optional<std::string>(field.c_str()));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // libpq's messages name the server, never the password; they are shown as they are, but
    // trimmed of the trailing newline.
    static std::string withoutUrl(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text;
    }

    std::string shown_;
    std::unique_ptr<pqxx::connection> connection_;
    std::unique_ptr<pqxx::work> work_;
};

} // namespace

std::unique_ptr<Database> openPostgres(const std::string& url) {
    return std::make_unique<PostgresDatabase>(url);
}

} // namespace records
