#include "engine/platform/UserStore.h"

#include <SDL.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/StoreSync.h"

namespace eng {

namespace {

// Stored type of a value, kept beside it so all() can give each key back as it was written.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2, kBool = 3 };

constexpr const char* kFileName = "progress.sqlite";

// WAL with synchronous=NORMAL: a commit is in the WAL file (written with write(2)) before
// the call returns, so it survives the process being killed at any moment; only a power
// cut or kernel crash could lose the last commits, never corrupt the file. FULL would add
// an fsync per commit, which turns the 2,004 writes of a delete-all into seconds.
// Exclusive locking: one game process owns its progress file for as long as it runs, so
// the WAL index lives in memory (no shared-memory file and its locks on every statement:
// reads cost about a quarter) and a second copy of the game cannot write under the first.
// Small pages keep each commit's WAL frame small (the store is a few hundred bytes of keys
// per drill). Checkpoints, the only step that waits on fsync, run once the WAL holds 8,192
// frames (8 MB) or at close, rather than twice within one delete-all.
constexpr const char* kSetup =
    "PRAGMA page_size=1024;"
    "PRAGMA journal_mode=WAL;"
    "PRAGMA wal_autocheckpoint=8192;"
    "PRAGMA journal_size_limit=1048576;"
    "PRAGMA synchronous=NORMAL;"
    "PRAGMA locking_mode=EXCLUSIVE;"
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;";

StoreSync*& installedSync() {
    static StoreSync* sync = nullptr;
    return sync;
}

// kSetup with the journal mode the installed sync asks for.
std::string setupSql() {
    std::string sql = kSetup;
    StoreSync* sync = installedSync();
    const std::string mode = sync ? sync->journalMode() : "WAL";
    const std::string wal = "journal_mode=WAL";
    const size_t at = sql.find(wal);
    if (at != std::string::npos && mode != "WAL") sql.replace(at, wal.size(), "journal_mode=" + mode);
    return sql;
}

void notifyCommitted() {
    if (StoreSync* sync = installedSync()) sync->committed();
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Result codes that mean the file itself is bad (as opposed to busy or locked by another
// process, which must never get a live store moved aside).
bool fatalForFile(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_CANTOPEN || rc == SQLITE_IOERR ||
           rc == SQLITE_FORMAT;
}

} // namespace

struct UserStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
    std::string path;
    int depth = 0;          // open Transaction scopes
    bool warnedClosed = false;
    std::function<void(const std::string&, const Value&)> writeObserver;

    ~Impl() { shut(); }

    void shut() {
        if (put) sqlite3_finalize(put);
        if (get) sqlite3_finalize(get);
        put = get = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        depth = 0;
    }

    bool exec(const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            logTagged("engine", "store: %s failed: %s", sql, err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    // Opens path and checks that it is a usable store; anything but SQLITE_OK leaves nothing open.
    int tryOpen(std::string* why) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, 500);
            char* err = nullptr;
            rc = sqlite3_exec(db, setupSql().c_str(), nullptr, nullptr, &err);
            if (rc != SQLITE_OK && why) *why = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
        } else if (why) {
            *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        }
        if (rc == SQLITE_OK) rc = check(why);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)", -1,
                                    SQLITE_PREPARE_PERSISTENT, &put, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, "SELECT kind, value FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                    &get, nullptr);
        if (rc != SQLITE_OK) {
            if (why && why->empty()) *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            shut();
        }
        return rc;
    }

    int check(std::string* why) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            if (why) *why = sqlite3_errmsg(db);
            return rc;
        }
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
            if (verdict != "ok") {
                if (why) *why = "integrity check: " + verdict;
                rc = SQLITE_CORRUPT;
            } else {
                rc = SQLITE_OK;
            }
        } else {
            if (why) *why = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
        return rc;
    }

    // Keeps the damaged file (and its WAL) under a timestamped name and starts afresh.
    bool moveAsideAndReopen(const std::string& why) {
        shut();
        std::string stamp = timestamp();
        std::string aside = path + ".damaged-" + stamp;
        for (int n = 1; std::filesystem::exists(aside); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        for (const char* extra : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (std::filesystem::exists(path + extra, ignored)) std::filesystem::rename(path + extra, aside + extra, ignored);
        }
        logTagged("engine", "store: %s was unreadable (%s); kept as %s, starting a fresh store", path.c_str(),
                  why.c_str(), ec ? "(could not move it)" : aside.c_str());
        if (ec) std::filesystem::remove(path, ec);
        return tryOpen(nullptr) == SQLITE_OK;
    }

    bool write(const std::string& key, const Value& value) {
        if (!db) {
            if (!warnedClosed) logTagged("engine", "store: not open, write of %s dropped", key.c_str());
            warnedClosed = true;
            return false;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            sqlite3_reset(put);
            sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(put, 2, static_cast<int>(value.index()));
            switch (value.index()) {
            case kInt: sqlite3_bind_int(put, 3, std::get<int32_t>(value)); break;
            case kFloat: sqlite3_bind_double(put, 3, std::get<float>(value)); break;
            case kText: {
                const auto& s = std::get<std::string>(value);
                sqlite3_bind_text(put, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            case kBool: sqlite3_bind_int(put, 3, std::get<bool>(value) ? 1 : 0); break;
            }
            int rc = sqlite3_step(put);
            sqlite3_reset(put);
            if (rc == SQLITE_DONE) {
                if (depth == 0) notifyCommitted();
                if (writeObserver) writeObserver(key, value);
                return true;
            }
            // A file that went bad under us (outside a transaction, so nothing half-done is
            // thrown away) is set aside once and the write retried on the fresh store.
            if (attempt == 0 && depth == 0 && fatalForFile(rc)) {
                if (!moveAsideAndReopen(sqlite3_errstr(rc))) return false;
                continue;
            }
            logTagged("engine", "store: write of %s failed: %s", key.c_str(), sqlite3_errmsg(db));
            return false;
        }
        return false;
    }

    // Runs the prepared read; fn sees the row when the key exists.
    template <class Fn>
    void read(const std::string& key, Fn fn) const {
        if (!get) return;
        sqlite3_reset(get);
        sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(get) == SQLITE_ROW) fn(get);
        sqlite3_reset(get);
    }
};

UserStore::UserStore() : impl_(std::make_unique<Impl>()) {}
UserStore::~UserStore() = default;

namespace {
struct PerUserFolder {
    std::string organisation, application = "app";
};
PerUserFolder& perUserFolder() {
    static auto* names = new PerUserFolder();
    return *names;
}
} // namespace

void UserStore::setPerUserFolder(const std::string& organisation, const std::string& application) {
    perUserFolder() = {organisation, application};
}

UserStore& UserStore::getInstance() {
    static UserStore* store = new UserStore();
    return *store;
}

bool UserStore::open(const std::string& dir) {
    close();
    std::string folder = dir;
    if (folder.empty()) {
        char* pref = SDL_GetPrefPath(perUserFolder().organisation.c_str(), perUserFolder().application.c_str());
        if (!pref) {
            logTagged("engine", "store: no per-user data directory: %s", SDL_GetError());
            return false;
        }
        folder = pref;
        SDL_free(pref);
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    impl_->path = (std::filesystem::path(folder) / kFileName).string();
    impl_->warnedClosed = false;
    std::string why;
    int rc = impl_->tryOpen(&why);
    if (rc == SQLITE_OK) return true;
    if (!std::filesystem::exists(impl_->path, ec)) {
        logTagged("engine", "store: cannot create %s: %s", impl_->path.c_str(), why.c_str());
        return false;
    }
    if (!fatalForFile(rc)) {
        logTagged("engine", "store: %s is in use (%s); progress is not saved", impl_->path.c_str(), why.c_str());
        return false;
    }
    if (impl_->moveAsideAndReopen(why)) return true;
    logTagged("engine", "store: cannot open a fresh store at %s", impl_->path.c_str());
    return false;
}

void UserStore::setSync(StoreSync* sync) { installedSync() = sync; }

void UserStore::close() {
    if (impl_->db && impl_->depth > 0) {
        // Scopes still open: keep what they wrote rather than lose it with the connection.
        if (impl_->exec("COMMIT")) notifyCommitted();
    }
    impl_->shut();
}

bool UserStore::isOpen() const { return impl_->db != nullptr; }
const std::string& UserStore::getPath() const { return impl_->path; }

void UserStore::setWriteObserver(std::function<void(const std::string&, const Value&)> observer) {
    impl_->writeObserver = std::move(observer);
}

void UserStore::setIntegerForKey(const std::string& key, int32_t v) { impl_->write(key, Value(v)); }
void UserStore::setFloatForKey(const std::string& key, float v) { impl_->write(key, Value(v)); }
void UserStore::setStringForKey(const std::string& key, const std::string& v) { impl_->write(key, Value(v)); }
void UserStore::setBoolForKey(const std::string& key, bool v) { impl_->write(key, Value(v)); }

int32_t UserStore::getIntegerForKey(const std::string& key, int32_t def) const {
    int32_t out = def;
    impl_->read(key, [&](sqlite3_stmt* st) { out = sqlite3_column_int(st, 1); });
    return out;
}

float UserStore::getFloatForKey(const std::string& key, float def) const {
    float out = def;
    impl_->read(key, [&](sqlite3_stmt* st) { out = static_cast<float>(sqlite3_column_double(st, 1)); });
    return out;
}

std::string UserStore::getStringForKey(const std::string& key, const std::string& def) const {
    std::string out = def;
    impl_->read(key, [&](sqlite3_stmt* st) {
        const unsigned char* text = sqlite3_column_text(st, 1);
        int n = sqlite3_column_bytes(st, 1);
        out.assign(text ? reinterpret_cast<const char*>(text) : "", text ? static_cast<size_t>(n) : 0);
    });
    return out;
}

bool UserStore::getBoolForKey(const std::string& key, bool def) const {
    bool out = def;
    impl_->read(key, [&](sqlite3_stmt* st) { out = sqlite3_column_int(st, 1) != 0; });
    return out;
}

std::vector<std::pair<std::string, UserStore::Value>> UserStore::all() const {
    std::vector<std::pair<std::string, Value>> out;
    if (!impl_->db) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(impl_->db, "SELECT key, kind, value FROM kv ORDER BY key", -1, &st, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        Value v;
        switch (sqlite3_column_int(st, 1)) {
        case kFloat: v = static_cast<float>(sqlite3_column_double(st, 2)); break;
        case kText: {
            const unsigned char* t = sqlite3_column_text(st, 2);
            v = std::string(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
            break;
        }
        case kBool: v = sqlite3_column_int(st, 2) != 0; break;
        default: v = static_cast<int32_t>(sqlite3_column_int(st, 2)); break;
        }
        out.emplace_back(std::move(key), std::move(v));
    }
    sqlite3_finalize(st);
    return out;
}

// Each scope is a savepoint: the outermost one begins and, when released, commits the
// transaction; an inner abandon() rolls back only what that scope wrote.
UserStore::Transaction::Transaction(UserStore& store) : store_(store) {
    Impl& im = *store_.impl_;
    if (!im.db) {
        done_ = true;
        return;
    }
    std::string sql = "SAVEPOINT s" + std::to_string(im.depth);
    if (im.exec(sql.c_str()))
        ++im.depth;
    else
        done_ = true;
}

UserStore::Transaction::~Transaction() {
    if (!done_) commit();
}

void UserStore::Transaction::commit() {
    if (done_) return;
    done_ = true;
    Impl& im = *store_.impl_;
    if (!im.db || im.depth == 0) return;
    --im.depth;
    std::string sql = "RELEASE s" + std::to_string(im.depth);
    if (im.exec(sql.c_str()) && im.depth == 0) notifyCommitted();
}

void UserStore::Transaction::abandon() {
    if (done_) return;
    done_ = true;
    Impl& im = *store_.impl_;
    if (!im.db || im.depth == 0) return;
    --im.depth;
    std::string n = std::to_string(im.depth);
    std::string sql = "ROLLBACK TO s" + n + "; RELEASE s" + n;
    im.exec(sql.c_str());
}

} // namespace eng
