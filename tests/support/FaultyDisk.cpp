/*
 * Wraps SQLite's default VFS in one that forwards its calls and steps in on opening, writing,
 * truncating, syncing and mapping shared memory. Once registered as the default it receives the
 * files of connections opened without a named VFS; each gets the method table below and carries
 * the real file behind it. The faults, the hook and the counters sit in one process-wide State,
 * which the constructor resets, so only one FaultyDisk may live at a time. It must exist before
 * the connections it is meant to disturb are opened.
 */
#include "FaultyDisk.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace yktest {
namespace {

// The callbacks ignore the VFS argument they are given and find their settings here.
struct State {
    // The VFS that was the default before ours. SQLite owns it; it is only borrowed here.
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs {};
    // writeRc 0 means that writes go through; any other value is returned to SQLite in place of
    // the real call.
    int writeRc = 0, writeErrno = 0;
    int shmRc = 0;
    bool readOnly = false;
    bool shmUsed = false;
    long writes = 0;
    long walSyncs = 0;
    // The errno of the last injected failure, kept for xGetLastError until failWrites(0) clears
    // it.
    int lastErrno = 0;
    std::function<void(long, bool)> hook;
};

// A function-local static lives until the program ends, so the address of the vfs handed to SQLite
// stays valid.
State& state() {
    static State s;
    return s;
}

// A file of ours: the real file follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite knows only this part, and the casts from sqlite3_file to
    // File rely on both having the same address.
    sqlite3_file base;
    sqlite3_file* real;
    // The flags SQLite asked for, saved before openReadOnly alters them. They tell what kind of
    // file this is.
    int flags;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// True for the main database, its WAL and its rollback journal. Temporary files pass through,
// neither counted nor failed.
bool counted(sqlite3_file* f) {
    return (reinterpret_cast<File*>(f)->flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
}

// Sets errno as a failing system call would, and remembers it because later calls may overwrite
// errno before SQLite asks.
int injected() {
    State& s = state();
    s.lastErrno = s.writeErrno;
    errno = s.writeErrno;
    return s.writeRc;
}

int xClose(sqlite3_file* f) {
    int rc = real(f)->pMethods->xClose(real(f));
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), p, n, off); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    if (!counted(f)) return real(f)->pMethods->xWrite(real(f), p, n, off);
    State& s = state();
    // The number is taken before the fault is looked at, so a failed write counts too. If the
    // third write fails, the hook gets (3, false), writes() gives 3, and there is no (3, true).
    // The hook may itself call failWrites to fail the very write it is told of.
    const long number = ++s.writes;
    if (s.hook) s.hook(number, false);
    if (s.writeRc) return injected();
    const int rc = real(f)->pMethods->xWrite(real(f), p, n, off);
    if (s.hook) s.hook(number, true);
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (counted(f) && state().writeRc) return injected();
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (counted(f) && state().writeRc) return injected();
    // Counted after the fault check, so a sync that was made to fail is not in walSyncs().
    if (reinterpret_cast<File*>(f)->flags & SQLITE_OPEN_WAL) ++state().walSyncs;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    State& s = state();
    // Set before the fault, so a refused request still counts as asked for.
    s.shmUsed = true;
    if (s.shmRc) return s.shmRc;
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) { return real(f)->pMethods->xFetch(real(f), off, n, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real(f)->pMethods->xUnfetch(real(f), off, p); }

// Filled by position in the order of sqlite3_io_methods. Version 3 promises the shared-memory and
// fetch methods, which are forwarded unchecked, so the real file's table must have them as well.
const sqlite3_io_methods kMethods = {
    3,           xClose,      xRead,        xWrite,    xTruncate,  xSync,    xFileSize,
    xLock,       xUnlock,     xCheckReservedLock,      xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,     xShmLock,    xShmBarrier,  xShmUnmap, xFetch,     xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    State& s = state();
    File* ours = reinterpret_cast<File*>(f);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
    // open has succeeded.
    ours->base.pMethods = nullptr;
    // The room behind our struct is there because szOsFile asks SQLite for both sizes together.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->flags = flags;
    if (s.readOnly && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) {
        // READWRITE and CREATE have to go, since an open takes either READONLY or READWRITE, not
        // both.
        flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        flags |= SQLITE_OPEN_READONLY;
    }
    int rc = s.real->xOpen(s.real, name, ours->real, flags, outFlags);
    if (rc == SQLITE_OK) ours->base.pMethods = &kMethods;
    return rc;
}

// Here and below the real VFS is passed instead of ours, since its functions may read their own
// fields, such as pAppData.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return state().real->xDelete(state().real, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return state().real->xAccess(state().real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return state().real->xFullPathname(state().real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return state().real->xDlOpen(state().real, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { state().real->xDlError(state().real, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return state().real->xDlSym(state().real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { state().real->xDlClose(state().real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return state().real->xRandomness(state().real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return state().real->xSleep(state().real, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return state().real->xCurrentTime(state().real, t); }
int xGetLastError(sqlite3_vfs*, int n, char* msg) {
    State& s = state();
    if (s.lastErrno) return s.lastErrno;
    return s.real->xGetLastError(s.real, n, msg);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return state().real->xCurrentTimeInt64(state().real, t); }

} // namespace

FaultyDisk::FaultyDisk() {
    State& s = state();
    // Wipes the settings and counters of an earlier instance. The vfs struct is wiped too, so it
    // must no longer be registered.
    s = State();
    // Looked up before ours is registered; afterwards the default would be ours, and each call
    // would forward to itself.
    s.real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs& v = s.vfs;
    // Version 2 covers xCurrentTimeInt64 but not the system-call methods of version 3, which are
    // not provided.
    v.iVersion = 2;
    v.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
    v.mxPathname = s.real->mxPathname;
    v.zName = "yk-faulty-disk";
    v.xOpen = xOpen;
    v.xDelete = xDelete;
    v.xAccess = xAccess;
    v.xFullPathname = xFullPathname;
    v.xDlOpen = xDlOpen;
    v.xDlError = xDlError;
    v.xDlSym = xDlSym;
    v.xDlClose = xDlClose;
    v.xRandomness = xRandomness;
    v.xSleep = xSleep;
    v.xCurrentTime = xCurrentTime;
    v.xGetLastError = xGetLastError;
    v.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&v, 1);
}

FaultyDisk::~FaultyDisk() {
    State& s = state();
    sqlite3_vfs_unregister(&s.vfs);
    // Makes the real VFS the default again by name, not leaving SQLite to choose one.
    if (s.real) sqlite3_vfs_register(s.real, 1);
    // The hook may hold references to a test's locals, so it must not outlive the test.
    s.hook = nullptr;
}

void FaultyDisk::failWrites(int rc, int sysErrno) {
    state().writeRc = rc;
    state().writeErrno = sysErrno;
    if (!rc) state().lastErrno = 0;
}
void FaultyDisk::failSharedMemory(int rc) { state().shmRc = rc; }
void FaultyDisk::openReadOnly(bool on) { state().readOnly = on; }
void FaultyDisk::onWrite(std::function<void(long, bool)> hook) { state().hook = std::move(hook); }
long FaultyDisk::writes() const { return state().writes; }
long FaultyDisk::walSyncs() const { return state().walSyncs; }
bool FaultyDisk::sharedMemoryUsed() const { return state().shmUsed; }

} // namespace yktest
