#pragma once

#include <sys/types.h>

#include <string>

namespace torvanel {

// Which file a name stands for, so two names can be compared as the file system sees them:
// device and inode for a file that exists (through links, hard links and "./" alike), the
// canonical path of the name's final target for one that does not exist yet.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string canonicalPath;

    static FileIdentity Of(const std::string& path);
    // Both name one file, or one file that does not exist yet.
    bool SameAs(const FileIdentity& other) const;
};

// What a file looked like when it was read or written: enough to see whether another program
// has changed or replaced it since. Nanoseconds, as the file system keeps them.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;

    static FileStamp Of(const std::string& path);
    bool operator==(const FileStamp&) const = default;
};

}  // namespace torvanel
