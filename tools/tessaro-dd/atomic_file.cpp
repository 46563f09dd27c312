#include "atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {
namespace {

// An open descriptor, closed when it goes out of scope unless closed before.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Closes now: a write the system delayed may fail only here.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Creates a new file next to `path` whose name is free, readable and writable as the process's
// file mode mask allows, as a file made the usual way would be.
int createTemporary(const std::filesystem::path& path, std::string& name) {
    const std::string base = path.filename().string();
    for (int attempt = 0;; ++attempt) {
        name = (path.parent_path() /
                ("." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt)))
                   .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt >= 100) {
            return fd;
        }
    }
}

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const auto n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
    auto fail = [&](const std::string& step) {
        throw std::runtime_error("cannot write " + path.string() + ": " + step + ": " +
                                 std::strerror(errno));
    };
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string temporary;
    Descriptor file(createTemporary(folder / path.filename(), temporary));
    if (file.get() < 0) {
        fail("cannot create a file in " + folder.string());
    }
    // From here on every failure removes the temporary file; the target is untouched until the
    // rename.
    auto failRemoving = [&](const std::string& step) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        fail(step);
    };
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 &&
        ::fchmod(file.get(), existing.st_mode & 07777) != 0) {
        failRemoving("cannot keep its permissions");
    }
    if (!writeAll(file.get(), content)) {
        failRemoving("writing failed");
    }
    if (::fsync(file.get()) != 0) {
        failRemoving("flushing to the disk failed");
    }
    if (!file.close()) {
        failRemoving("closing failed");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        failRemoving("cannot replace it");
    }
    // The rename is durable once the folder's entry is on the disk too. Some file systems
    // cannot flush a folder (EINVAL); the file's content is safe all the same.
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0 || (::fsync(directory.get()) != 0 && errno != EINVAL)) {
        fail("flushing its folder to the disk failed");
    }
}

} // namespace tool
