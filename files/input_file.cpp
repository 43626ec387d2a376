#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace torvanel {
namespace {

// Closes a descriptor the reader opened itself; standard input stays open.
class Descriptor {
public:
    explicit Descriptor(int fd, bool owned) : m_fd(fd), m_owned(owned) {}
    ~Descriptor() {
        if (m_owned && m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
    bool m_owned;
};

InputText Failed(ReadStatus status, int error = 0) {
    InputText result;
    result.status = status;
    result.error = error;
    return result;
}

}  // namespace

InputText ReadInputFile(const std::string& path, std::size_t maxBytes, InputKind kind) {
    const bool standardInput = path == "-";
    // Non-blocking, so opening a FIFO does not wait for a writer before it can be refused.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NOCTTY | (kind == InputKind::RegularOnly ? O_NONBLOCK : 0);
    const Descriptor fd(standardInput ? 0 : ::open(path.c_str(), flags), !standardInput);
    if (fd.get() < 0) return Failed(ReadStatus::SystemError, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return Failed(ReadStatus::SystemError, errno);
    if (S_ISDIR(info.st_mode)) return Failed(ReadStatus::IsFolder);
    if (kind == InputKind::RegularOnly && !S_ISREG(info.st_mode)) {
        return Failed(ReadStatus::NotRegular);
    }
    if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > maxBytes) {
        return Failed(ReadStatus::TooLarge);
    }

    // Up to one byte past the bound: a file that grows, or a source without a size, is caught.
    InputText result;
    char buffer[65536];
    while (result.text.size() <= maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - result.text.size());
        const ssize_t count = ::read(fd.get(), buffer, want);
        if (count < 0) {
            if (errno == EINTR) continue;
            return Failed(ReadStatus::SystemError, errno);
        }
        if (count == 0) break;
        result.text.append(buffer, static_cast<std::size_t>(count));
    }
    if (result.text.size() > maxBytes) return Failed(ReadStatus::TooLarge);
    return result;
}

}  // namespace torvanel
