#include "engine/platform/web/IdbfsStoreSync.h"

#include <emscripten.h>

#include <string>

#include "engine/platform/UserStore.h"

namespace eng {

namespace {

// The copy runs in JavaScript: FS.syncfs is asynchronous and must not overlap itself.
EM_JS(void, yk_store_sync_install, (int delayMs), {
    if (Module.ykStoreSync) return;
    var s = {
        dirty: false, running: false, timer: 0, halted: false,
        syncs: 0, failures: 0, lastError: null, waiters: [],
        direct: null, directPending: 0, writes: 0,
    };
    function settle() {
        if (s.dirty || s.running || s.direct || s.directPending) return;
        var w = s.waiters;
        s.waiters = [];
        w.forEach(function(resolve) { resolve(); });
    }
    s.run = function() {
        if (s.timer) { clearTimeout(s.timer); s.timer = 0; }
        if (s.running || !s.dirty || s.halted) return;
        s.dirty = false;
        s.running = true;
        FS.syncfs(false, function(err) {
            s.running = false;
            s.syncs++;
            if (err) {
                // Kept dirty and tried again at the next commit or hide.
                s.failures++;
                s.lastError = String(err && err.message || err);
                s.dirty = true;
                console.warn("store: copy to IndexedDB failed: " + s.lastError);
                s.waiters.splice(0).forEach(function(resolve) { resolve(); });
                return;
            }
            if (s.dirty) s.run(); else settle();
        });
    };
    // The file a commit changed goes to IndexedDB in one transaction, made and committed at the
    // end of the task that wrote it: no reload or close can come between, as the page only
    // unloads between tasks. (FS.syncfs first reads what IndexedDB holds, and a page that is
    // leaving does not live to write.) Many commits in one task make one write.
    s.writeThrough = function() {
        var paths = Object.keys(s.direct || {});
        s.direct = null;
        if (s.halted) return;
        paths.forEach(function(path) {
            try {
                var mount = FS.lookupPath(path).node.mount.mountpoint;
                var db = IDBFS.dbs[mount];
                if (!db) return; // not opened yet: the full copy takes it
                var stat = FS.stat(path);
                var tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
                tx.objectStore(IDBFS.DB_STORE_NAME).put(
                    {timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)}, path);
                s.directPending++;
                tx.oncomplete = function() { s.directPending--; s.writes++; settle(); };
                tx.onerror = tx.onabort = function() {
                    s.directPending--;
                    s.failures++;
                    s.lastError = String(tx.error);
                    s.dirty = true;
                    settle();
                };
                if (tx.commit) tx.commit();
            } catch (e) {
                s.failures++;
                s.lastError = String(e && e.message || e);
            }
        });
    };
    s.committed = function(path) {
        s.dirty = true;
        if (path) {
            if (!s.direct) {
                s.direct = {};
                (window.queueMicrotask || function(f) { Promise.resolve().then(f); })(s.writeThrough);
            }
            s.direct[path] = true;
        }
        if (!s.timer && !s.running) s.timer = setTimeout(s.run, delayMs);
    };
    s.pending = function() { return s.dirty || s.running || !!s.direct || s.directPending > 0; };
    // Resolves once everything committed so far is in IndexedDB (or a copy failed).
    s.synced = function() {
        return new Promise(function(resolve) {
            if (!s.pending()) { resolve(); return; }
            s.waiters.push(resolve);
            s.run();
        });
    };
    Module.ykStoreSync = s;
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") s.run();
    });
    window.addEventListener("pagehide", s.run);
    document.addEventListener("freeze", s.run);
    var abort = Module.onAbort;
    Module.onAbort = function(what) {
        s.halted = true;
        if (abort) abort(what);
    };
});

EM_JS(void, yk_store_sync_committed, (const char* path), {
    Module.ykStoreSync.committed(path ? UTF8ToString(path) : "");
});
EM_JS(void, yk_store_sync_run, (), { Module.ykStoreSync.run(); });

// The full copy (every file of the folder, files set aside and removed ones too) follows a
// quarter of a second after a commit; a delete-all's two thousand writes make one copy.
constexpr int kCopyDelayMs = 250;

} // namespace

IdbfsStoreSync::IdbfsStoreSync() { yk_store_sync_install(kCopyDelayMs); }

IdbfsStoreSync::~IdbfsStoreSync() { flush(); }

void IdbfsStoreSync::committed() {
    const std::string& path = UserStore::getInstance().getPath();
    yk_store_sync_committed(path.empty() ? nullptr : path.c_str());
}

void IdbfsStoreSync::flush() { yk_store_sync_run(); }

} // namespace eng
