/*
 * Takes snapshots of the file behind a name with stat, which follows links: an identity compares
 * two names by device and inode or, where stat fails, by resolved path; a stamp adds size and
 * modification time for comparison with a later one.
 */
#include "files/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "files/output_file.h"

namespace torvanel {

FileIdentity FileIdentity::Of(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        return identity;
    }
    // Where a link points to a file still to be made, that file is what would be written.
    int error = 0;
    std::string target = FollowLinks(path, error);
    // FollowLinks returns an empty string after too many hops, as in a loop of links; the name
    // itself then serves.
    if (target.empty()) target = path;
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::path canonical = fs::weakly_canonical(fs::absolute(target, failed), failed);
    if (failed) canonical = fs::absolute(target, failed).lexically_normal();
    identity.canonicalPath = canonical.string();
    return identity;
}

bool FileIdentity::SameAs(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    if (exists) return device == other.device && inode == other.inode;
    return canonicalPath == other.canonicalPath;
}

FileStamp FileStamp::Of(const std::string& path) {
    FileStamp stamp;
    struct stat info {};
    // Any failure of stat leaves the default stamp, so two stamps of a missing file compare equal.
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedSeconds = info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace torvanel
