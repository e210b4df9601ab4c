#pragma once

namespace eng {

// How the progress store's file reaches lasting storage. On a disk SQLite's own writes are
// enough; a browser keeps files in memory and copies them out (to IndexedDB) after commits.
// Installed by the host before the store is opened; called on the main thread.
class StoreSync {
public:
    virtual ~StoreSync() = default;
    // SQLite journal mode of the file: WAL on a disk; where whole files are copied out, a
    // mode that leaves no companion file between commits.
    virtual const char* journalMode() const { return "WAL"; }
    // After every commit that reached the file (a write outside a transaction, or the
    // outermost transaction's commit).
    virtual void committed() {}
};

} // namespace eng
