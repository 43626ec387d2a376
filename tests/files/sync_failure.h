#pragma once

// A disk whose sync fails, for the writer's tests: while a SyncFailure lives, every fsync of a
// regular file in this test program fails with the given error, as a failing disk or a network
// file system that loses the data reports it. The program's own fsync (sync_failure.cpp) takes
// the C library's place; outside a SyncFailure it syncs as usual.

#include <sys/types.h>

namespace torvanel::test {

struct SyncRecord {
    int regularFileSyncs = 0;   // calls on regular files since the record began
    off_t lastSyncedSize = -1;  // the size of the last regular file synced
};

// The syncs of regular files since the last ResetSyncRecord.
const SyncRecord& SyncsSeen();
void ResetSyncRecord();

class SyncFailure {
public:
    explicit SyncFailure(int error);
    ~SyncFailure();
    SyncFailure(const SyncFailure&) = delete;
    SyncFailure& operator=(const SyncFailure&) = delete;
};

}  // namespace torvanel::test
