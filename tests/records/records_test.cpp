// The device records against both databases: SQLite in a temporary folder and PostgreSQL in the
// throw-away cluster that tests/records/postgres.sh starts (its folder in
// TESSARO_TEST_POSTGRES_DIR; without a server those cases skip).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "records/records.h"
#include "tests/sim/live_fixture.h"
#include "tools/tessaro-dd/trail.h"

namespace {

namespace fs = std::filesystem;

enum class Backend { Sqlite, Postgres };

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Fresh, empty records of one backend for each test.
class RecordsOf : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Sqlite) {
            folder_ = fs::temp_directory_path() /
                      ("tessaro-records-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            url_ = "sqlite:" + (folder_ / "records.sqlite").string();
            return;
        }
        const char* dir = std::getenv("TESSARO_TEST_POSTGRES_DIR");
        if (dir == nullptr || !fs::exists(fs::path(dir) / "socket" / ".s.PGSQL.5432")) {
            GTEST_SKIP() << "no PostgreSQL server for the records tests";
        }
        url_ = std::string("postgresql:///tessaro?host=") + dir + "/socket&user=tessaro";
        // Every test starts from an empty database.
        records::openPostgres(url_)->run("DROP SCHEMA public CASCADE");
        records::openPostgres(url_)->run("CREATE SCHEMA public");
    }
    void TearDown() override {
        if (!folder_.empty()) {
            fs::remove_all(folder_);
        }
    }

    const std::string& url() const { return url_; }

  private:
    fs::path folder_;
    std::string url_;
};

records::DeviceSeen tessaro(const std::string& tag = "TESSARO") {
    records::DeviceSeen d;
    d.manufacturer = 17;
    d.deviceType = 7;
    d.deviceRevision = 7;
    d.deviceId = 0x0A1B2C;
    d.tag = tag;
    d.url = "sim";
    return d;
}

TEST_P(RecordsOf, OpenMigratesAndANewerSchemaIsRefusedUnchanged) {
    {
        records::Records r(url());
        EXPECT_EQ(r.schemaVersion(), records::kSchemaVersion);
        r.seen(tessaro());
    }
    {
        records::Records again(url()); // opening twice migrates nothing twice
        EXPECT_EQ(again.schemaVersion(), records::kSchemaVersion);
        EXPECT_EQ(again.devices().size(), 1U);
    }
    records::openDatabase(url())->run("INSERT INTO schema_version (version) VALUES ($1)",
                                      {std::to_string(records::kSchemaVersion + 1)});
    try {
        records::Records newer(url());
        ADD_FAILURE() << "records of a newer schema were opened";
    } catch (const records::RecordsError& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this tessaro-dd knows"), std::string::npos)
            << e.what();
    }
    const auto rows = records::openDatabase(url())->run("SELECT COUNT(*) FROM devices");
    EXPECT_EQ(rows.at(0).at(0), "1");
}

TEST_P(RecordsOf, DevicesVersionsAndTheTrailAreKeptAndFiltered) {
    records::Records r(url());
    const auto id = r.seen(tessaro());
    EXPECT_EQ(r.seen(tessaro("")), id); // the same device; an unknown tag keeps the known one
    auto other = tessaro("PT-102");
    other.deviceId = 0x0A1B2D;
    const auto otherId = r.seen(other);
    ASSERT_NE(otherId, id);
    const auto all = r.devices();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0].identity.tag, "TESSARO");
    EXPECT_LE(all[0].firstSeen, all[0].lastSeen);
    EXPECT_EQ(r.findDevice("0A1B2D")->id, otherId);
    EXPECT_EQ(r.findDevice("PT-102")->id, otherId);
    EXPECT_FALSE(r.findDevice("NOBODY"));

    records::Version v;
    v.device = id;
    v.kind = "upload";
    v.user = "alice";
    v.data = R"({"values": {"tag": {"value": "TESSARO'; DROP TABLE devices; --"}}})";
    v.values = 84;
    const auto version = r.addVersion(v);
    EXPECT_EQ(r.version(version)->data, v.data); // kept as given, never part of the SQL
    EXPECT_EQ(r.versions(id).size(), 1U);
    EXPECT_TRUE(r.versions(otherId).empty());

    records::Change c;
    c.device = id;
    c.user = "alice";
    c.kind = "write";
    c.variable = "pressure_damping";
    c.before = "0";
    c.after = "2.5";
    c.command = 34;
    c.status = "pending";
    const auto first = r.begin(c);
    r.finish(first, "done", "2.5", 0);
    c.device = otherId;
    c.user = "bob";
    c.time = "2030-01-01T00:00:00.000Z";
    const auto second = r.begin(c);
    r.finish(second, "failed", std::nullopt, 7);

    const auto everything = r.history({});
    ASSERT_EQ(everything.size(), 2U);
    EXPECT_EQ(everything[0].id, first); // in the order they were made
    EXPECT_EQ(everything[0].status, "done");
    EXPECT_EQ(everything[0].response, 0);
    EXPECT_EQ(everything[1].status, "failed");
    EXPECT_EQ(everything[1].response, 7);
    EXPECT_EQ(everything[1].after, "2.5"); // what was meant stays when the device refused

    records::HistoryFilter byUser;
    byUser.user = "bob";
    EXPECT_EQ(r.history(byUser).size(), 1U);
    records::HistoryFilter byDevice;
    byDevice.device = id;
    EXPECT_EQ(r.history(byDevice).size(), 1U);
    records::HistoryFilter since;
    since.since = "2029";
    ASSERT_EQ(r.history(since).size(), 1U);
    EXPECT_EQ(r.history(since)[0].user, "bob");
}

// A channel to the simulated transmitter that kills its own process at the Nth write of the
// download (the unlock of the pre-download hook counted), as a power cut or SIGKILL would.
class KillingRelay final : public hartlink::Channel {
  public:
    KillingRelay(hartlink::Channel& device, int killAt) : device_(device), killAt_(killAt) {}
    hart::Frame transact(const hart::Frame& request) override {
        if (request.command == 145 || request.command == 34 || request.command == 17 ||
            request.command == 18 || request.command == 19) {
            if (++writes_ == killAt_) {
                std::raise(SIGKILL);
            }
        }
        return device_.transact(request);
    }

  private:
    hartlink::Channel& device_;
    int killAt_;
    int writes_ = 0;
};

TEST_P(RecordsOf, AKilledDownloadShowsIncompleteWithTheWritesMadeSoFar) {
    for (const int killAt : {5, 12, 30}) {
        SCOPED_TRACE("killed at write " + std::to_string(killAt));
        std::int64_t device = 0;
        {
            records::Records r(url());
            device = r.seen(tessaro());
        }
        const pid_t child = fork();
        if (child == 0) {
            live::Bench bench;
            const auto data = substitute::upload(bench.host);
            bench.device.setNumber("lower_range_value", 0.75);
            KillingRelay relay(bench.channel, killAt);
            bench.host.attach(relay, bench.device.longAddress());
            tool::Trail trail(url(), false);
            tool::recordedDownload(bench.host, data, {}, trail, device, "killed.json");
            _exit(0); // not reached: the relay kills the process
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        records::Records r(url()); // still readable
        if (r.dialect() == records::Dialect::Sqlite) {
            EXPECT_EQ(records::openDatabase(url())->run("PRAGMA integrity_check").at(0).at(0),
                      "ok");
        }
        records::HistoryFilter f;
        f.device = device;
        const auto trail = r.history(f);
        std::optional<records::Change> operation;
        int done = 0;
        int pending = 0;
        for (const auto& c : trail) {
            if (c.kind == "download" && c.variable == "killed.json" &&
                (!operation || c.id > operation->id)) {
                operation = c;
                done = 0;
                pending = 0;
            } else if (operation && c.operation == operation->id) {
                done += c.status == "done" ? 1 : 0;
                pending += c.status == "pending" ? 1 : 0;
            }
        }
        ASSERT_TRUE(operation);
        EXPECT_EQ(operation->status, "started"); // never finished: incomplete
        // Each write is recorded before it is sent: the one the kill hit stays pending.
        EXPECT_EQ(pending, 1);
        EXPECT_GE(done, 1);
        EXPECT_LT(done, killAt);
    }
}

TEST_P(RecordsOf, ARecordedDownloadKeepsItsWritesAndAVersion) {
    std::int64_t device = 0;
    live::Bench bench;
    const auto data = substitute::upload(bench.host);
    bench.device.setNumber("lower_range_value", 0.75);
    tool::Trail trail(url(), false);
    device = trail.records().seen(tessaro());
    const auto report = tool::recordedDownload(bench.host, data, {}, trail, device, "a.json");
    EXPECT_TRUE(report.aborted.empty());
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.0);
    records::HistoryFilter f;
    f.device = device;
    const auto changes = trail.records().history(f);
    ASSERT_EQ(changes.size(), report.written.size() + 1);
    EXPECT_EQ(changes[0].kind, "download");
    EXPECT_EQ(changes[0].status, "complete");
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].status, "done") << changes[i].variable;
        EXPECT_EQ(changes[i].operation, changes[0].id);
    }
    const auto versions = trail.records().versions(device);
    ASSERT_EQ(versions.size(), 1U);
    EXPECT_EQ(versions[0].kind, "download");
}

INSTANTIATE_TEST_SUITE_P(Both, RecordsOf, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

TEST(RecordsUrl, APasswordIsNeverShown) {
    EXPECT_EQ(records::redacted("postgresql://alice:s3cret@db.plant:5432/records"),
              "postgresql://alice:***@db.plant:5432/records");
    EXPECT_EQ(records::redacted("postgresql://db/records?user=alice&password=s3cret&x=1"),
              "postgresql://db/records?user=alice&password=***&x=1");
    EXPECT_EQ(records::redacted("sqlite:/tmp/records.sqlite"), "sqlite:/tmp/records.sqlite");
    try {
        records::Records r("postgresql://alice:s3cret@127.0.0.1:1/records?connect_timeout=2");
        ADD_FAILURE() << "opened";
    } catch (const records::RecordsError& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
    EXPECT_THROW(records::Records("mysql://db/records"), records::RecordsError);
}

} // namespace
