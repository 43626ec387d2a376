#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace torvanel {
namespace {

namespace fs = std::filesystem;

// As many hops as the kernel follows before it reports a loop.
constexpr int maxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string Quoted(const std::string& path) { return "„" + path + "“"; }

// All of `content`, across partial writes and interrupted calls. False with errno set.
bool WriteAll(int fd, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Closes `fd` and reports the first failure of `ok` (with `error`) or of the close itself.
bool CloseChecked(int fd, bool ok, int& error) {
    if (::close(fd) != 0 && ok) {
        error = errno;
        return false;
    }
    return ok;
}

// The nearest folder above `path` that exists but is a file, for "x.txt/y.json".
std::string FileInPlaceOfFolder(const std::string& path) {
    for (fs::path p = fs::path(path).parent_path(); !p.empty(); p = p.parent_path()) {
        struct stat info {};
        if (::stat(p.c_str(), &info) == 0)
            return S_ISDIR(info.st_mode) ? std::string() : p.string();
        if (p == p.parent_path()) break;
    }
    return {};
}

}  // namespace

std::string FollowLinks(const std::string& path, int& error) {
    std::string current = path;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size) + 256);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0) return current;
        const fs::path target(std::string(buffer.data(), static_cast<std::size_t>(length)));
        current = target.is_absolute() ? target.string()
                                       : (fs::path(FolderOf(current)) / target).string();
    }
    error = ELOOP;
    return {};
}

OutputFile::OutputFile(std::string path) : m_path(std::move(path)) {}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Stage(std::string_view content) {
    Abandon();
    m_staged = false;
    m_direct = false;
    // 1. What stands under the name now, through its links.
    struct stat existing {};
    bool keepMode = false;
    if (::stat(m_path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return Fail(EISDIR);
        if (!S_ISREG(existing.st_mode)) {
            // A device or FIFO is written into, never replaced by a regular file. Opened now, so
            // one that cannot take the output fails before any other output is put in place;
            // without a reader a FIFO's open would wait forever, and is refused at once (ENXIO).
            m_directFd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (m_directFd < 0) return Fail(errno);
            const int flags = ::fcntl(m_directFd, F_GETFL);
            if (flags < 0 || ::fcntl(m_directFd, F_SETFL, flags & ~O_NONBLOCK) != 0)
                return Fail(errno);
            m_directContent.assign(content);
            m_direct = true;
            m_staged = true;
            return true;
        }
        // A file the user may not change is not replaced behind the permission's back.
        if (::access(m_path.c_str(), W_OK) != 0) return Fail(errno);
        keepMode = true;
    } else if (errno != ENOENT) {
        return Fail(errno);
    }

    // 2. The temporary file beside the final target, so the rename stays on one file system.
    int error = 0;
    m_target = FollowLinks(m_path, error);
    if (m_target.empty()) return Fail(error);
    const fs::path target(m_target);
    if (target.filename().empty()) return Fail(EISDIR);
    const fs::path folder(FolderOf(m_target));
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // Built by appending: GCC 12 warns falsely about "." + std::string (-Wrestrict, #105329).
        std::string name(".");
        name.append(target.filename().string());
        name.append(".tmp-");
        name.append(std::to_string(::getpid()));
        name.append("-");
        name.append(std::to_string(attempt));
        const std::string candidate = (folder / name).string();
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) m_temporaryPath = candidate;
        if (fd < 0 && (errno != EEXIST || attempt == 99)) return Fail(errno);
    }

    // 3. The content, the old file's permissions, and all of it on the disk before any rename:
    // a crash must not leave the final name with no content.
    bool ok = !keepMode || ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
    error = ok ? 0 : errno;
    if (!CloseChecked(fd, ok, error)) return Fail(error);
    m_staged = true;
    return true;
}

bool OutputFile::Commit() {
    if (!m_staged) return Fail(EINVAL);
    if (m_direct) {
        const int fd = std::exchange(m_directFd, -1);
        const bool ok = WriteAll(fd, m_directContent);
        int error = ok ? 0 : errno;
        if (!CloseChecked(fd, ok, error)) return Fail(error);
        m_directContent.clear();
        m_staged = false;
        return true;
    }
    if (::rename(m_temporaryPath.c_str(), m_target.c_str()) != 0) return Fail(errno);
    m_temporaryPath.clear();
    m_staged = false;
    // The rename itself on the disk too. The file is in place already, so a folder that cannot
    // be synced (some network file systems) is no failure of the write.
    const int folder = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool OutputFile::Fail(int error) {
    m_error = error;
    m_staged = false;
    Abandon();
    return false;
}

void OutputFile::Abandon() {
    if (!m_temporaryPath.empty()) ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
    if (m_directFd >= 0) ::close(std::exchange(m_directFd, -1));
}

bool WriteOutputFile(const std::string& path, std::string_view content, int& error) {
    OutputFile file(path);
    const bool ok = file.Stage(content) && file.Commit();
    error = file.error();
    return ok;
}

std::string WriteFailureReason(const std::string& path, int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "auf dem Datenträger ist nicht genug Platz";
        case EFBIG:
            return "die Datei würde größer, als das System erlaubt";
        case EROFS:
            return "der Datenträger ist nur zum Lesen eingebunden";
        case EISDIR:
            return "unter diesem Namen steht ein Ordner";
        case ELOOP:
            return "die symbolischen Verknüpfungen bilden eine Schleife";
        case ENAMETOOLONG:
            return "der Name ist zu lang";
        case ENXIO:
            return "niemand liest aus dieser Pipe oder diesem Gerät";
        case EIO:
            return "der Datenträger meldet einen Ein-/Ausgabefehler";
        case ENOENT:
            return "der Ordner " + Quoted(FolderOf(path)) + " existiert nicht";
        case ENOTDIR:
            if (const std::string file = FileInPlaceOfFolder(path); !file.empty())
                return Quoted(file) + " ist kein Ordner";
            break;
        case EACCES:
        case EPERM:
            if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
                return "die Datei ist schreibgeschützt";
            return "im Ordner " + Quoted(FolderOf(path)) + " darf nicht geschrieben werden";
        default:
            break;
    }
    return std::string("das System meldet: ") + std::strerror(error);
}

}  // namespace torvanel
