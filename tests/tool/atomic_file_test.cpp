// Writing a file whole or not at all: the new content replaces the old one only once it is all
// on the disk, and a write that fails leaves the old content and no temporary file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/tessaro-dd/atomic_file.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's own, removed afterwards.
struct Folder {
    fs::path path = fs::temp_directory_path() /
                    ("tessaro-atomic-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(path)) {
            out.push_back(entry.path().filename().string());
        }
        return out;
    }
};

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// While it lives, no file of the process may grow beyond `bytes` (a full disk, as far as
// writing goes); the signal that would end the process is ignored, so the write fails instead.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(AtomicFile, ReplacesTheContentAndKeepsThePermissions) {
    const Folder folder;
    const auto file = folder.path / "state.json";
    tool::writeFileAtomically(file, "first");
    EXPECT_EQ(contentOf(file), "first");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string longer(100000, 'x');
    tool::writeFileAtomically(file, longer);
    EXPECT_EQ(contentOf(file), longer);
    tool::writeFileAtomically(file, "short");
    EXPECT_EQ(contentOf(file), "short"); // nothing of the longer content is left
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"state.json"}); // no temporary file
}

TEST(AtomicFile, AFailedWriteLeavesTheOldContentAndNoTemporaryFile) {
    const Folder folder;
    const auto file = folder.path / "state.json";
    tool::writeFileAtomically(file, "the old state");
    struct Case {
        const char* name;
        fs::path path;
        std::string reason; // a part of the message
    };
    const Case cases[] = {
        {"the disk is full",   file,                                "File too large"           },
        {"the folder is gone", folder.path / "gone" / "state.json", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const FileSizeLimit limit(4); // less than the new content, more than nothing
            tool::writeFileAtomically(c.path, "the new, longer state");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("cannot write " + c.path.string() + ": ", 0), 0U) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        EXPECT_EQ(contentOf(file), "the old state");
        EXPECT_EQ(folder.names(), std::vector<std::string>{"state.json"});
    }
}

} // namespace
