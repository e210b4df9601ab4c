#pragma once

#include "engine/platform/StoreSync.h"

namespace eng {

// The browser's store: the file lives in Emscripten's in-memory file system under a folder
// mounted as IDBFS (the page mounts it and loads it from IndexedDB before the game starts).
// The store file a commit changed is written to IndexedDB, in one committed transaction, at
// the end of the browser task that made the commit (so a reload right after it keeps it);
// the whole folder is copied a quarter of a second later and when the page is hidden or
// left; copies never overlap, and a commit during one is copied right after it.
// MEMORY journal: IndexedDB only ever sees whole files between commits, so no journal, WAL
// or shared-memory file is ever written there. Once the program has aborted nothing is copied
// any more, so a half-done state in memory can never replace the good one in IndexedDB.
// Module.ykStoreSync in the page reports the state (pending(), synced(), failures).
class IdbfsStoreSync : public StoreSync {
public:
    IdbfsStoreSync();
    ~IdbfsStoreSync() override;
    IdbfsStoreSync(const IdbfsStoreSync&) = delete;
    IdbfsStoreSync& operator=(const IdbfsStoreSync&) = delete;

    const char* journalMode() const override { return "MEMORY"; }
    void committed() override;
    // Copies now (still asynchronous); the page's hide handlers do the same.
    void flush();
};

} // namespace eng
