#pragma once

// Ways for a test to make writes fail as a full disk makes them fail, shared by the writer's own
// tests and the window's.

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <utility>

namespace torvanel::test {

// Makes every write that would take a file past `bytes` fail with EFBIG, as a full disk makes
// it fail with ENOSPC, for as long as it lives. The signal the kernel sends then is ignored.
// Works without privileges.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// A really small file system (tmpfs) mounted on an existing empty folder for as long as it
// lives, where the test may mount one: as root, outside a container that forbids it. Tests
// skip when mounted() is false.
class SmallDisk {
public:
    SmallDisk(std::string folder, const char* size) : m_folder(std::move(folder)) {
        const std::string options = std::string("size=") + size;
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

}  // namespace torvanel::test
