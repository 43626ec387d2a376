#include "sync_failure.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace torvanel::test {
namespace {

int failingError = 0;  // 0: syncs pass
SyncRecord record;

}  // namespace

const SyncRecord& SyncsSeen() { return record; }
void ResetSyncRecord() { record = SyncRecord{}; }

SyncFailure::SyncFailure(int error) { failingError = error; }
SyncFailure::~SyncFailure() { failingError = 0; }

}  // namespace torvanel::test

// The program's definition comes before the C library's, so the writer linked into this test
// calls this one. Folders (the writer syncs the renamed entry's folder too) always pass.
extern "C" int fsync(int fd) {
    using namespace torvanel::test;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ++record.regularFileSyncs;
        record.lastSyncedSize = info.st_size;
        if (failingError != 0) {
            errno = failingError;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
