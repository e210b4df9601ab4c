#pragma once

#include <functional>

// A disk that fails on cue, under SQLite: while a FaultyDisk lives it is SQLite's default
// file layer, passing everything to the real one except the faults asked for. Tests use it
// for full disks, files that turn read-only, and counting (or stopping at) every write.
namespace yktest {

class FaultyDisk {
public:
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // From now on every write, truncation and sync of a database or its journal fails with
    // the SQLite result rc and errno sysErrno (SQLITE_FULL/ENOSPC: a full disk;
    // SQLITE_IOERR_WRITE/EROFS: a file system remounted read-only). 0 heals it.
    void failWrites(int rc, int sysErrno = 0);
    // Growing the shared-memory index fails, as it does on a full disk.
    void failSharedMemory(int rc);
    // Files are opened read-only, as on a folder the program may not write.
    void openReadOnly(bool on);
    // Called around every write to a database or its journals with its number (1, 2, ...):
    // before it (done false) and once it is in the file (done true).
    void onWrite(std::function<void(long n, bool done)> hook);
    long writes() const;
    // Syncs of a WAL file to the disk so far.
    long walSyncs() const;
    // Whether any file asked for the shared-memory index.
    bool sharedMemoryUsed() const;
};

} // namespace yktest
