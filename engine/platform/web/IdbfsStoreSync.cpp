#include "engine/platform/web/IdbfsStoreSync.h"

#include <emscripten.h>

namespace eng {

namespace {

// The copy runs in JavaScript: FS.syncfs is asynchronous and must not overlap itself.
EM_JS(void, yk_store_sync_install, (int delayMs), {
    if (Module.ykStoreSync) return;
    var s = {
        dirty: false, running: false, timer: 0, halted: false,
        syncs: 0, failures: 0, lastError: null, waiters: [],
    };
    function settle() {
        if (s.dirty || s.running) return;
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
    s.committed = function() {
        s.dirty = true;
        if (!s.timer && !s.running) s.timer = setTimeout(s.run, delayMs);
    };
    s.pending = function() { return s.dirty || s.running; };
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

EM_JS(void, yk_store_sync_committed, (), { Module.ykStoreSync.committed(); });
EM_JS(void, yk_store_sync_run, (), { Module.ykStoreSync.run(); });

// Well inside the second a commit may take to reach IndexedDB; a delete-all's two thousand
// writes still make one copy.
constexpr int kCopyDelayMs = 250;

} // namespace

IdbfsStoreSync::IdbfsStoreSync() { yk_store_sync_install(kCopyDelayMs); }

IdbfsStoreSync::~IdbfsStoreSync() { flush(); }

void IdbfsStoreSync::committed() { yk_store_sync_committed(); }

void IdbfsStoreSync::flush() { yk_store_sync_run(); }

} // namespace eng
