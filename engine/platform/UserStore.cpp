#include "engine/platform/UserStore.h"

#include <SDL.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/platform/StoreSync.h"

namespace eng {

namespace {

// Stored type of a value, kept beside it so all() can give each key back as it was written.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2, kBool = 3 };

constexpr const char* kTag = "engine";
constexpr const char* kFileName = "progress.sqlite";
constexpr int kBusyMillis = 500;
// Longest key a damaged file may hand back and still be carried over.
constexpr int kLongestSaneKey = 1024;

constexpr const char* kTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;";
// The table as SQLite keeps its definition once kTable made it. Any other text is a changed
// definition (a flipped byte in the schema passes integrity_check, then reads every value as
// 0 and refuses every write): damage.
constexpr const char* kTableAsStored =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
// Longest text value a damaged file may hand back and still be carried over (a child's name
// is a few dozen bytes).
constexpr int kLongestSaneText = 4096;

// Exclusive locking comes before the journal mode: entering WAL in exclusive mode keeps the
// WAL index in memory, so no shared-memory file is ever made (one that fails to grow on a
// full disk would make a healthy store unreadable), reads take no locks per statement, and
// the whole file is locked from the open on, so a second copy of the game cannot use it.
// WAL with synchronous=FULL: a commit is in the WAL file and synced to the disk before the
// call returns, so an acknowledged answer survives a power cut too, not only a kill (with
// NORMAL an ext4 shutdown without a flush lost the last ones). The game commits a few times
// a minute, and a record of many keys (a delete-all's 2,004) is one transaction, one sync.
// Small pages keep each commit's WAL frame small (the store is a few hundred bytes of keys
// per drill). Checkpoints, the only step that waits on fsync, run once the WAL holds 8,192
// frames (8 MB) or at close, rather than twice within one delete-all.
constexpr const char* kLocking =
    "PRAGMA page_size=1024;"
    "PRAGMA locking_mode=EXCLUSIVE;";
constexpr const char* kSetup =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA wal_autocheckpoint=8192;"
    "PRAGMA journal_size_limit=1048576;"
    "PRAGMA synchronous=FULL;";

constexpr const char* kPut = "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kGet = "SELECT kind, value FROM kv WHERE key = ?1";
// Every key from ?1 (included) to ?2 (left out): the keys that start with one prefix, found
// through the table's own key order, so the cost follows the rows there are, not the store.
constexpr const char* kGetRange = "SELECT key, value FROM kv WHERE key >= ?1 AND key < ?2 ORDER BY key";
constexpr const char* kRemoveRange = "DELETE FROM kv WHERE key >= ?1 AND key < ?2";
// Many keys given one integer in one statement: the keys come as a JSON array of strings.
constexpr const char* kPutMany = "INSERT INTO kv (key, kind, value) SELECT value, 0, ?2 FROM json_each(?1) WHERE true ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// keys as a JSON array of strings.
std::string jsonArrayOf(const std::vector<std::string>& keys) {
    std::string out = "[";
    for (const std::string& key : keys) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (const char c : key) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                out += escaped;
            } else {
                out += c;
            }
        }
        out += '"';
    }
    return out + "]";
}

// The first string after every string that starts with prefix ("" when there is none: the
// prefix is empty or all 0xff bytes).
std::string pastPrefix(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xff) prefix.pop_back();
    if (!prefix.empty()) prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

int primary(int rc) { return rc & 0xff; }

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

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// What a failed call means for the file behind it.
enum class Trouble { Damaged, Full, InUse, Unusable };

Trouble troubleOf(int rc, int sysErrno) {
    switch (primary(rc)) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Trouble::Damaged;
    case SQLITE_FULL: return Trouble::Full;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Trouble::InUse;
    default: return sysErrno == ENOSPC || sysErrno == EDQUOT ? Trouble::Full : Trouble::Unusable;
    }
}

// Failures of the file or the disk under it, as opposed to a failure of one statement (a key
// too long, out of memory): after one of these nothing more should be tried on the file.
bool storageFailure(int rc) {
    switch (primary(rc)) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return true;
    default: return false;
    }
}

// The cause in the words a log line or a message box needs.
std::string causeOf(int rc, int sysErrno, const std::string& detail) {
    const int p = primary(rc);
    if (p == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT) return "disk full";
    if (p == SQLITE_READONLY || sysErrno == EROFS) return "read-only";
    if (p == SQLITE_BUSY || p == SQLITE_LOCKED) return "in use by another copy of the game";
    if (p == SQLITE_PERM || p == SQLITE_AUTH || sysErrno == EACCES || sysErrno == EPERM) return "permission denied";
    std::string cause = detail.empty() ? sqlite3_errstr(rc) : detail;
    if (p == SQLITE_CORRUPT || p == SQLITE_NOTADB) return "damaged: " + cause;
    if (sysErrno != 0) cause += std::string(" (") + std::strerror(sysErrno) + ")";
    return cause;
}

bool validUtf8(const unsigned char* s, int n) {
    if (n == 0) return true;
    return s && n > 0 && firstInvalidUtf8(reinterpret_cast<const char*>(s), static_cast<size_t>(n)) == std::string::npos;
}

// A key out of a damaged file that can be trusted: readable text without control characters.
bool saneKey(const unsigned char* s, int n) {
    if (!s || n < 1 || n > kLongestSaneKey || !validUtf8(s, n)) return false;
    for (int i = 0; i < n; ++i)
        if (s[i] < 0x20 || s[i] == 0x7F) return false;
    return true;
}

// errno right after the last failed call into SQLite: SQLite keeps the system's error only
// for some of its calls (not for a commit), and a read-only remount shows up only there.
int g_errnoAfterFailure = 0;

int bindAndStep(sqlite3_stmt* put, const std::string& key, const UserStore::Value& value) {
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
    errno = 0;
    int rc = sqlite3_step(put);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) g_errnoAfterFailure = errno;
    sqlite3_reset(put);
    return rc;
}

// What is wrong with the file's header, or "" when nothing (or there is no file yet). SQLite
// opens a file whose format version bytes it does not know read-only without a word, so a
// flipped byte there would look like a read-only disk and lose every later session's progress.
std::string headerDamage(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {};
    unsigned char h[100] = {};
    const size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (n < sizeof h || std::memcmp(h, "SQLite format 3", 16) != 0) return {}; // SQLite's to judge
    if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2)
        return "damaged: file format versions " + std::to_string(h[18]) + "/" + std::to_string(h[19]) + " in the header";
    return {};
}

// What the folder's file system says of itself, for a failure SQLite gives no cause for.
int probeFolder(const std::string& file) {
    struct statvfs fs {};
    const std::string folder = std::filesystem::path(file).parent_path().string();
    if (::statvfs(folder.c_str(), &fs) != 0) return errno;
    if (fs.f_flag & ST_RDONLY) return EROFS;
    if (fs.f_bavail == 0) return ENOSPC;
    return 0;
}

// One row of kv as the value it was written as.
UserStore::Value valueOf(sqlite3_stmt* st, int kindColumn) {
    switch (sqlite3_column_int(st, kindColumn)) {
    case kFloat: return static_cast<float>(sqlite3_column_double(st, kindColumn + 1));
    case kText: {
        const unsigned char* t = sqlite3_column_text(st, kindColumn + 1);
        return std::string(t ? reinterpret_cast<const char*>(t) : "",
                           static_cast<size_t>(sqlite3_column_bytes(st, kindColumn + 1)));
    }
    case kBool: return sqlite3_column_int(st, kindColumn + 1) != 0;
    default: return static_cast<int32_t>(sqlite3_column_int(st, kindColumn + 1));
    }
}

// A row of a damaged file whose stored form is what this store writes: an integer, a flag,
// a float, or a text that is readable UTF-8 of a sane length.
bool saneRow(sqlite3_stmt* st) {
    if (!saneKey(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))) return false;
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) return false;
    const sqlite3_int64 kind = sqlite3_column_int64(st, 1);
    const int type = sqlite3_column_type(st, 2);
    if (kind == kText) {
        if (type != SQLITE_TEXT) return false;
        const int n = sqlite3_column_bytes(st, 2);
        return n <= kLongestSaneText && validUtf8(sqlite3_column_text(st, 2), n);
    }
    if (kind == kFloat) return (type == SQLITE_FLOAT || type == SQLITE_INTEGER) && std::isfinite(sqlite3_column_double(st, 2));
    if (type != SQLITE_INTEGER) return false;
    const sqlite3_int64 v = sqlite3_column_int64(st, 2);
    if (kind == kInt) return v >= INT32_MIN && v <= INT32_MAX;
    if (kind == kBool) return v == 0 || v == 1;
    return false;
}

// Every row that can be read, in key order: scanned from both ends, so damage in the middle
// of the tree still leaves what lies before and after it. With saneOnly, only rows that look
// as this store writes them. Columns are taken by position, not by name: a changed table
// definition still names the first three fields of each row in the order they are stored.
std::vector<UserStore::Change> readRows(sqlite3* db, bool saneOnly) {
    std::map<std::string, UserStore::Value> rows;
    for (const char* sql : {"SELECT * FROM kv ORDER BY 1 ASC", "SELECT * FROM kv ORDER BY 1 DESC"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK || sqlite3_column_count(st) < 3) {
            sqlite3_finalize(st);
            break;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (saneOnly && !saneRow(st)) continue;
            const unsigned char* k = sqlite3_column_text(st, 0);
            std::string key(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            rows.emplace(std::move(key), valueOf(st, 1));
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE) break; // read to the end: the other way adds nothing
    }
    return {rows.begin(), rows.end()};
}

} // namespace

struct UserStore::Impl {
    sqlite3* file = nullptr;    // the progress file; kept while not saving, for its lock
    sqlite3* memory = nullptr;  // the session's copy while not saving
    sqlite3* current = nullptr; // where reads and writes go: file, memory, or null (closed)
    uint64_t changes = 0;       // getChangeCount()
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* getRange = nullptr;
    sqlite3_stmt* removeRange = nullptr;
    sqlite3_stmt* putMany = nullptr;
    std::string path;
    int folderLock = -1;        // the held folder's descriptor (flock), or -1
    std::string lockedFolder;   // the folder it locks (canonical), "" when none
    int depth = 0;                    // open Transaction scopes
    std::vector<Change> pending;      // writes of the open scopes, in order
    std::vector<size_t> scopeStarts;  // where each open scope's writes begin in pending
    bool warnedClosed = false;
    std::set<std::string> causesSaid; // why saving stopped, each said once until close()
    OpenFailure failure = OpenFailure::None;
    std::string failureCause;
    std::function<void(const std::string&, const Value&)> writeObserver;
    std::function<void(const std::vector<Change>&)> commitObserver;

    ~Impl() {
        shut();
        releaseFolder();
    }

    void releaseFolder() {
        if (folderLock >= 0) ::close(folderLock); // closing the descriptor drops the flock
        folderLock = -1;
        lockedFolder.clear();
    }

    // The folder is ours when this process holds its lock or that of a folder above it
    // (the children's stores sit below the first one's). Otherwise the lock of any other
    // folder is let go and this one's taken; false when another process holds it. The lock
    // is a flock on the folder itself, so nothing is added to it; a folder that cannot be
    // locked so does not stop the open (SQLite's exclusive lock still keeps a second copy
    // off the store itself).
    bool holdFolder(const std::string& folder) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path canon = fs::weakly_canonical(folder, ec);
        if (ec) canon = fs::absolute(folder, ec);
        const std::string want = canon.lexically_normal().string();
        if (!lockedFolder.empty()) {
            const std::string& held = lockedFolder;
            if (want == held || (want.size() > held.size() && want.compare(0, held.size(), held) == 0 &&
                                 (held.back() == '/' || want[held.size()] == '/')))
                return true;
        }
        releaseFolder();
        const int fd = ::open(want.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            ::close(fd);
            return !taken;
        }
        folderLock = fd;
        lockedFolder = want;
        return true;
    }

    bool saving() const { return current && current == file; }

    void finalizeStatements() {
        for (sqlite3_stmt* st : {put, get, getRange, removeRange, putMany})
            if (st) sqlite3_finalize(st);
        put = get = getRange = removeRange = putMany = nullptr;
    }

    // keepAsIs: close without checkpointing, so the file stays byte for byte as it is.
    void closeFile(bool keepAsIs) {
        if (!file) return;
        if (current == file) {
            finalizeStatements();
            current = nullptr;
        }
        // An empty WAL (made by this open) may go the usual way: nothing is copied from it.
        std::error_code ec;
        if (keepAsIs && std::filesystem::file_size(path + "-wal", ec) > 0 && !ec)
            sqlite3_db_config(file, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(file);
        file = nullptr;
    }

    void shut() {
        finalizeStatements();
        if (memory) sqlite3_close_v2(memory);
        memory = nullptr;
        current = nullptr;
        closeFile(false);
        depth = 0;
        pending.clear();
        scopeStarts.clear();
    }

    static int exec(sqlite3* db, const std::string& sql, std::string* why = nullptr) {
        char* err = nullptr;
        errno = 0;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) g_errnoAfterFailure = errno;
        if (rc != SQLITE_OK && why) *why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        return rc;
    }

    int prepareOn(sqlite3* db) {
        finalizeStatements();
        int rc = sqlite3_prepare_v3(db, kPut, -1, SQLITE_PREPARE_PERSISTENT, &put, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db, kGet, -1, SQLITE_PREPARE_PERSISTENT, &get, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db, kGetRange, -1, SQLITE_PREPARE_PERSISTENT, &getRange, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, kRemoveRange, -1, SQLITE_PREPARE_PERSISTENT, &removeRange, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db, kPutMany, -1, SQLITE_PREPARE_PERSISTENT, &putMany, nullptr);
        if (rc != SQLITE_OK) finalizeStatements();
        return rc;
    }

    // Opens the file, sets it up and checks it whole. The connection is left open whatever
    // the outcome (a damaged file is read from before it goes aside); the caller closes it.
    int openFile(std::string* why) {
        int rc = sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (!file) {
            *why = sqlite3_errstr(rc);
            return rc;
        }
        sqlite3_extended_result_codes(file, 1);
        if (rc != SQLITE_OK) {
            *why = sqlite3_errmsg(file);
            return rc;
        }
        if (const std::string damage = headerDamage(path); !damage.empty()) {
            *why = damage;
            return SQLITE_CORRUPT;
        }
        // A file that cannot be written is opened read-only without a word: a store that
        // would drop every write is no store (and SQLite cannot even read a WAL file so).
        if (sqlite3_db_readonly(file, "main") == 1) {
            *why = "read-only";
            return SQLITE_READONLY;
        }
        sqlite3_busy_timeout(file, kBusyMillis);
        // The file comes from outside: nothing in it may run SQL of its own on our writes.
        sqlite3_db_config(file, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(file, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(file, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_db_config(file, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        rc = exec(file, kLocking, why);
        if (rc == SQLITE_OK) rc = checkSchema(why);
        if (rc == SQLITE_OK) rc = exec(file, setupSql(), why);
        if (rc == SQLITE_OK) rc = integrityCheck(why);
        if (rc == SQLITE_OK) rc = exec(file, kTable, why);
        return rc;
    }

    // A store holds the one table kv and nothing else. Anything else is some other program's
    // file, refused before the journal mode (a change to the file) is set.
    // The table of ours with another definition is damage, set aside like any other.
    int checkSchema(std::string* why) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(file, "SELECT type, name, sql FROM sqlite_schema", -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* type = sqlite3_column_text(st, 0);
            const unsigned char* name = sqlite3_column_text(st, 1);
            const unsigned char* sql = sqlite3_column_text(st, 2);
            const std::string t = type ? reinterpret_cast<const char*>(type) : "";
            const std::string n = name ? reinterpret_cast<const char*>(name) : "";
            if (t != "table" || n != "kv") {
                *why = "not a progress store (it holds the " + t + " " + n + ")";
                rc = SQLITE_ERROR;
            } else if (!sql || std::strcmp(reinterpret_cast<const char*>(sql), kTableAsStored) != 0) {
                *why = "damaged: the table's definition is not the one the game makes";
                rc = SQLITE_CORRUPT;
            } else {
                rc = SQLITE_OK;
            }
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        if (rc != SQLITE_OK && why->empty()) *why = sqlite3_errmsg(file);
        sqlite3_finalize(st);
        return rc;
    }

    // integrity_check, not quick_check: a cut-off tail or one flipped byte in a key passes
    // the quick one, and a child's stamps would then read back wrong or vanish later.
    int integrityCheck(std::string* why) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(file, "PRAGMA integrity_check", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(st, 0);
                std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
                rc = verdict == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
                if (rc != SQLITE_OK) *why = "integrity check: " + verdict;
            } else if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
            } else {
                *why = sqlite3_errmsg(file);
            }
        } else {
            *why = sqlite3_errmsg(file);
        }
        sqlite3_finalize(st);
        return rc;
    }

    // Keeps the damaged file (and its WAL) under a timestamped name. Never deletes: on any
    // failure everything is left where it was.
    bool moveAside(std::string* aside, std::string* why) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const std::string stamp = timestamp();
        *aside = path + ".damaged-" + stamp;
        for (int n = 1; fs::exists(*aside, ec) || fs::exists(*aside + "-wal", ec); ++n)
            *aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
        // Its journals first: a WAL or journal left beside a fresh file would be read into it.
        std::vector<std::string> moved;
        auto undo = [&] {
            for (const std::string& extra : moved) {
                std::error_code ignored;
                fs::rename(*aside + extra, path + extra, ignored);
            }
        };
        for (const char* extra : {"-wal", "-journal"}) {
            if (!fs::exists(path + extra, ec)) continue;
            fs::rename(path + extra, *aside + extra, ec);
            if (ec) {
                *why = ec.message();
                undo();
                return false;
            }
            moved.push_back(extra);
        }
        fs::rename(path, *aside, ec);
        if (ec) {
            *why = ec.message();
            undo();
            return false;
        }
        // A shared-memory index of an older version is only a cache; it goes along if it can.
        if (fs::exists(path + "-shm", ec)) fs::rename(path + "-shm", *aside + "-shm", ec);
        return true;
    }

    int insertAll(sqlite3* db, const std::vector<Change>& rows) {
        if (rows.empty()) return SQLITE_OK;
        int rc = exec(db, "BEGIN");
        for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
            rc = bindAndStep(put, rows[i].first, rows[i].second);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        return rc;
    }

    // Opens the open Transaction scopes again on the current database and makes their writes
    // again: after a switch of file the session goes on exactly where it was.
    void reestablish() {
        for (int level = 0; level < depth; ++level) {
            exec(current, "SAVEPOINT s" + std::to_string(level));
            const size_t from = scopeStarts[static_cast<size_t>(level)];
            const size_t to = level + 1 < depth ? scopeStarts[static_cast<size_t>(level) + 1] : pending.size();
            for (size_t i = from; i < to; ++i) bindAndStep(put, pending[i].first, pending[i].second);
        }
    }

    void rollBackFile() {
        if (file && !sqlite3_get_autocommit(file)) exec(file, "ROLLBACK");
    }

    // From now on the session runs on a copy in memory: seed, or what the file holds.
    void continueInMemory(const std::vector<Change>* seed) {
        std::vector<Change> rows;
        if (!seed && file) {
            rows = readRows(file, false);
            seed = &rows;
        }
        finalizeStatements();
        if (memory) sqlite3_close_v2(memory);
        memory = nullptr;
        current = nullptr;
        if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
            exec(memory, kTable) != SQLITE_OK || prepareOn(memory) != SQLITE_OK) {
            logTagged(kTag, "store: cannot keep the progress in memory either: %s", sqlite3_errmsg(memory));
            return;
        }
        current = memory;
        if (seed) insertAll(memory, *seed);
        reestablish();
    }

    // The file cannot take writes any more: one line, then memory for the rest of the
    // session, starting from seed or else from what the file holds.
    void stopSaving(const std::string& cause, const std::vector<Change>* seed = nullptr, const std::string& where = "") {
        // Once a session (to close()) for each cause: with several children every store
        // opened on a full disk would say it again.
        if (causesSaid.insert(cause).second)
            logTagged(kTag, "store: %s%s; progress is not saved from now on", cause.c_str(), where.c_str());
        rollBackFile();
        continueInMemory(seed);
    }

    // A damaged file: what still reads back sane goes into a fresh file (or, where the
    // damaged one cannot be set aside or no fresh one made, into memory), the damaged one
    // is kept as it is. Used at open and when damage turns up later.
    void recoverDamaged(const std::string& why) {
        rollBackFile();
        const std::vector<Change> rows = file ? readRows(file, true) : std::vector<Change>{};
        closeFile(true);
        std::string aside, problem;
        if (!moveAside(&aside, &problem)) {
            logTagged(kTag, "store: %s is damaged (%s) and cannot be set aside (%s); it is left as it is and progress is not saved",
                      path.c_str(), why.c_str(), problem.c_str());
            continueInMemory(&rows);
            return;
        }
        int rc = openFile(&problem);
        if (rc == SQLITE_OK) rc = prepareOn(file);
        if (rc != SQLITE_OK) {
            logTagged(kTag, "store: %s is damaged (%s); kept as %s, but no fresh store can be made there (%s); progress is not saved",
                      path.c_str(), why.c_str(), aside.c_str(), causeOf(rc, sqlite3_system_errno(file), problem).c_str());
            closeFile(true);
            continueInMemory(&rows);
            return;
        }
        current = file;
        logTagged(kTag, "store: %s is damaged (%s); kept as %s, %zu keys carried into a fresh store", path.c_str(),
                  why.c_str(), aside.c_str(), rows.size());
        rc = insertAll(file, rows);
        if (rc != SQLITE_OK) {
            if (!storageFailure(rc)) {
                logTagged(kTag, "store: keys could not be carried over: %s", sqlite3_errmsg(file));
            } else {
                stopSaving(causeOf(rc, sqlite3_system_errno(file), sqlite3_errmsg(file)), &rows);
                return;
            }
        }
        reestablish();
    }

    // After a call on the file failed with rc: true when the session now runs on a fresh file
    // or in memory and the call should be made once more there.
    bool recover(int rc) {
        if (!saving() || !storageFailure(rc)) return false;
        int err = sqlite3_system_errno(file);
        if (err == 0) err = g_errnoAfterFailure;
        if (err == 0) err = probeFolder(path);
        std::string detail = sqlite3_errmsg(file);
        // Read-only because of the file's own header, not the disk: damage.
        const std::string header = primary(rc) == SQLITE_READONLY ? headerDamage(path) : std::string();
        if (!header.empty()) detail = header;
        if (troubleOf(rc, err) == Trouble::Damaged || !header.empty())
            recoverDamaged(detail);
        else
            stopSaving(causeOf(rc, err, detail));
        return current != nullptr;
    }

    bool write(const std::string& key, const Value& value) {
        if (!current) {
            if (!warnedClosed) logTagged(kTag, "store: not open, write of %s dropped", key.c_str());
            warnedClosed = true;
            return false;
        }
        int rc = bindAndStep(put, key, value);
        if (rc != SQLITE_DONE && recover(rc)) rc = bindAndStep(put, key, value);
        if (rc != SQLITE_DONE) {
            logTagged(kTag, "store: write of %s failed: %s", key.c_str(), current ? sqlite3_errmsg(current) : "closed");
            return false;
        }
        if (writeObserver) writeObserver(key, value);
        if (depth > 0) {
            pending.emplace_back(key, value);
            return true;
        }
        committedToFile();
        if (commitObserver) commitObserver({Change(key, value)});
        return true;
    }

    // Runs the prepared read; fn sees the row when the key exists.
    template <class Fn>
    void read(const std::string& key, Fn fn) {
        for (int attempt = 0; attempt < 2 && get; ++attempt) {
            sqlite3_reset(get);
            sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(get);
            if (rc == SQLITE_ROW) fn(get);
            sqlite3_reset(get);
            // A read that finds the file failing would hand the game zeros to build on.
            if (rc == SQLITE_ROW || rc == SQLITE_DONE || !recover(rc)) return;
        }
    }

    // Binds the range of keys starting with prefix to st's ?1 and ?2; false when no key can.
    static bool bindPrefix(sqlite3_stmt* st, const std::string& prefix, std::string& past) {
        past = pastPrefix(prefix);
        if (past.empty()) return false;
        sqlite3_bind_text(st, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, past.data(), static_cast<int>(past.size()), SQLITE_TRANSIENT);
        return true;
    }

    // The keys starting with prefix with their values, handed to fn(key, value) in key order
    // once all were read: every row or none.
    template <class Fn>
    void readPrefix(const std::string& prefix, Fn fn) {
        std::string past;
        std::string text;                              // the keys, one after the other
        std::vector<std::pair<size_t, int32_t>> rows;  // each key's end in text, its value
        for (int attempt = 0; attempt < 2 && getRange; ++attempt) {
            text.clear();
            rows.clear();
            sqlite3_reset(getRange);
            if (!bindPrefix(getRange, prefix, past)) return;
            int rc;
            while ((rc = sqlite3_step(getRange)) == SQLITE_ROW) {
                const unsigned char* k = sqlite3_column_text(getRange, 0);
                if (k) text.append(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(getRange, 0)));
                rows.emplace_back(text.size(), sqlite3_column_int(getRange, 1));
            }
            sqlite3_reset(getRange);
            if (rc == SQLITE_DONE) {
                size_t start = 0;
                for (const auto& [end, value] : rows) {
                    fn(std::string_view(text.data() + start, end - start), value);
                    start = end;
                }
                return;
            }
            // As for a single read: a failing file must not hand the game a part of the rows.
            if (!recover(rc)) return;
        }
    }

    // Deletes the keys starting with prefix in one statement. The observers, when there are
    // any, are told of each deleted key (read first, in key order: RETURNING would make the
    // delete itself several times slower).
    bool removePrefix(const std::string& prefix, size_t& count) {
        count = 0;
        if (!current) {
            if (!warnedClosed) logTagged(kTag, "store: not open, removal of %s* dropped", prefix.c_str());
            warnedClosed = true;
            return false;
        }
        std::vector<std::string> removed;
        const bool told = writeObserver || commitObserver;
        if (told) readPrefix(prefix, [&](std::string_view key, int32_t) { removed.emplace_back(key); });
        std::string past;
        int rc = SQLITE_DONE;
        for (int attempt = 0; attempt < 2 && removeRange; ++attempt) {
            sqlite3_reset(removeRange);
            if (!bindPrefix(removeRange, prefix, past)) return true;
            rc = sqlite3_step(removeRange);
            sqlite3_reset(removeRange);
            if (rc == SQLITE_DONE || !recover(rc)) break;
        }
        if (rc != SQLITE_DONE) {
            logTagged(kTag, "store: removal of %s* failed: %s", prefix.c_str(), current ? sqlite3_errmsg(current) : "closed");
            return false;
        }
        count = static_cast<size_t>(sqlite3_changes(current));
        if (!told) {
            if (depth == 0 && count > 0) committedToFile();
            return true;
        }
        // A removed key reads 0 as a written 0 does: that is what the observers are told.
        std::vector<Change> changes;
        for (const std::string& key : removed) {
            if (writeObserver) writeObserver(key, Value(int32_t{0}));
            changes.emplace_back(key, Value(int32_t{0}));
        }
        if (depth > 0) {
            pending.insert(pending.end(), changes.begin(), changes.end());
            return true;
        }
        if (!changes.empty()) {
            committedToFile();
            if (commitObserver) commitObserver(changes);
        }
        return true;
    }

    // Writes value into every key of keys in one statement; the observers see each, in order.
    bool writeMany(const std::vector<std::string>& keys, int32_t value) {
        if (keys.empty()) return true;
        if (!current) {
            if (!warnedClosed) logTagged(kTag, "store: not open, write of %s and %zu more dropped", keys[0].c_str(), keys.size() - 1);
            warnedClosed = true;
            return false;
        }
        const std::string json = jsonArrayOf(keys);
        int rc = SQLITE_DONE;
        for (int attempt = 0; attempt < 2 && putMany; ++attempt) {
            sqlite3_reset(putMany);
            sqlite3_bind_text(putMany, 1, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
            sqlite3_bind_int(putMany, 2, value);
            rc = sqlite3_step(putMany);
            sqlite3_reset(putMany);
            sqlite3_clear_bindings(putMany);
            if (rc == SQLITE_DONE || !recover(rc)) break;
        }
        if (rc != SQLITE_DONE) {
            logTagged(kTag, "store: write of %s and %zu more failed: %s", keys[0].c_str(), keys.size() - 1,
                      current ? sqlite3_errmsg(current) : "closed");
            return false;
        }
        if (!writeObserver && !commitObserver) {
            if (depth == 0) committedToFile();
            return true;
        }
        std::vector<Change> changes;
        changes.reserve(keys.size());
        for (const std::string& key : keys) {
            if (writeObserver) writeObserver(key, Value(value));
            changes.emplace_back(key, Value(value));
        }
        if (depth > 0) {
            pending.insert(pending.end(), changes.begin(), changes.end());
            return true;
        }
        committedToFile();
        if (commitObserver) commitObserver(changes);
        return true;
    }

    // Tells the installed sync that the file took a commit (not the copy in memory).
    void committedToFile() {
        if (current && current == file)
            if (StoreSync* sync = installedSync()) sync->committed();
    }

    bool commitScope() {
        if (!current || depth == 0) return false;
        const int level = depth - 1;
        const std::string sql = "RELEASE s" + std::to_string(level);
        std::string why;
        int rc = exec(current, sql, &why);
        if (rc != SQLITE_OK && level == 0 && recover(rc)) rc = exec(current, sql, &why);
        if (rc != SQLITE_OK) {
            logTagged(kTag, "store: commit failed: %s", why.c_str());
            if (level == 0 && current && !sqlite3_get_autocommit(current)) exec(current, "ROLLBACK");
        }
        depth = level;
        scopeStarts.pop_back();
        if (level == 0) {
            if (rc == SQLITE_OK) committedToFile();
            if (rc == SQLITE_OK && commitObserver) commitObserver(pending);
            pending.clear();
        }
        return rc == SQLITE_OK;
    }

    void abandonScope() {
        if (!current || depth == 0) return;
        const int level = depth - 1;
        const std::string n = std::to_string(level);
        std::string why;
        if (exec(current, "ROLLBACK TO s" + n + "; RELEASE s" + n, &why) != SQLITE_OK)
            logTagged(kTag, "store: rollback failed: %s", why.c_str());
        pending.resize(scopeStarts.back());
        scopeStarts.pop_back();
        depth = level;
    }

    bool fail(OpenFailure kind, const std::string& cause) {
        closeFile(true);
        failure = kind;
        failureCause = cause;
        if (kind == OpenFailure::InUse)
            logTagged(kTag, "store: %s is in use by another copy of the game", path.c_str());
        else
            logTagged(kTag, "store: cannot use %s: %s", path.empty() ? "the data folder" : path.c_str(), cause.c_str());
        return false;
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

bool UserStore::removeStoreIn(const std::string& dir) {
    if (dir.empty()) return false;
    namespace fs = std::filesystem;
    const std::string path = (fs::path(dir) / kFileName).string();
    std::error_code ec;
    if (isOpen() && fs::equivalent(path, impl_->path, ec)) {
        logTagged("engine", "store: %s is open, not removed", path.c_str());
        return false;
    }
    // Every file named after the store: itself, its WAL, shared-memory and journal files
    // (left by a process that was killed), and damaged copies kept aside with theirs.
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(kFileName, 0) == 0) files.push_back(e.path());
    bool gone = true;
    for (const fs::path& f : files) {
        std::error_code failed;
        fs::remove(f, failed);
        if (failed) {
            logTagged("engine", "store: cannot remove %s: %s", f.string().c_str(), failed.message().c_str());
            gone = false;
        }
    }
    fs::remove(dir, ec); // only when empty: anything else in it stays
    return gone;
}

bool UserStore::open(const std::string& dir) {
    namespace fs = std::filesystem;
    closeStore();
    Impl& im = *impl_;
    im.failure = OpenFailure::None;
    im.failureCause.clear();
    im.warnedClosed = false;
    im.path.clear();
    std::string folder = dir;
    if (folder.empty()) {
        char* pref = SDL_GetPrefPath(perUserFolder().organisation.c_str(), perUserFolder().application.c_str());
        if (!pref) return im.fail(OpenFailure::FolderUnusable, std::string("no per-user data folder: ") + SDL_GetError());
        folder = pref;
        SDL_free(pref);
    }
    std::error_code made, ec;
    fs::create_directories(folder, made);
    if (!fs::is_directory(folder, ec)) {
        im.path = folder;
        return im.fail(OpenFailure::FolderUnusable, made ? made.message() : "not a folder");
    }
    im.path = (fs::path(folder) / kFileName).string();
    if (!im.holdFolder(folder)) return im.fail(OpenFailure::InUse, causeOf(SQLITE_BUSY, 0, ""));

    std::string why;
    int rc = im.openFile(&why);
    if (rc == SQLITE_OK) {
        rc = im.prepareOn(im.file);
        if (rc != SQLITE_OK) return im.fail(OpenFailure::FolderUnusable, std::string("not a progress store: ") + sqlite3_errmsg(im.file));
        im.current = im.file;
        return true;
    }
    const int err = im.file ? sqlite3_system_errno(im.file) : 0;
    switch (troubleOf(rc, err)) {
    case Trouble::Damaged: im.recoverDamaged(why); break;
    case Trouble::Full:
        // Nothing of the store needs writing to be read: play on from what it holds.
        im.stopSaving(causeOf(rc, err, why), nullptr, "; " + im.path + " is left as it is");
        break;
    case Trouble::InUse: return im.fail(OpenFailure::InUse, causeOf(rc, err, why));
    case Trouble::Unusable: return im.fail(OpenFailure::FolderUnusable, causeOf(rc, err, why));
    }
    if (im.current) return true;
    return im.fail(OpenFailure::FolderUnusable, "no store could be made, not even in memory");
}

void UserStore::setSync(StoreSync* sync) { installedSync() = sync; }

void UserStore::close() {
    closeStore();
    impl_->releaseFolder();
    impl_->causesSaid.clear();
}

void UserStore::closeStore() {
    Impl& im = *impl_;
    ++im.changes;
    if (im.current && im.depth > 0) {
        // Scopes still open: keep what they wrote rather than lose it with the connection.
        while (im.depth > 1) {
            --im.depth;
            im.scopeStarts.pop_back();
        }
        im.commitScope();
    }
    im.shut();
}

uint64_t UserStore::getChangeCount() const { return impl_->changes; }

bool UserStore::isOpen() const { return impl_->current != nullptr; }
bool UserStore::isSaving() const { return impl_->saving(); }
UserStore::OpenFailure UserStore::getOpenFailure() const { return impl_->failure; }
const std::string& UserStore::getOpenFailureCause() const { return impl_->failureCause; }
const std::string& UserStore::getPath() const { return impl_->path; }

void UserStore::setWriteObserver(std::function<void(const std::string&, const Value&)> observer) {
    impl_->writeObserver = std::move(observer);
}

void UserStore::setCommitObserver(std::function<void(const std::vector<Change>&)> observer) {
    impl_->commitObserver = std::move(observer);
}

void UserStore::setIntegerForKey(const std::string& key, int32_t v) {
    ++impl_->changes;
    impl_->write(key, Value(v));
}
void UserStore::setIntegerForKeys(const std::vector<std::string>& keys, int32_t v) {
    ++impl_->changes;
    impl_->writeMany(keys, v);
}
void UserStore::setFloatForKey(const std::string& key, float v) {
    ++impl_->changes;
    impl_->write(key, Value(v));
}
void UserStore::setStringForKey(const std::string& key, const std::string& v) {
    ++impl_->changes;
    impl_->write(key, Value(v));
}
void UserStore::setBoolForKey(const std::string& key, bool v) {
    ++impl_->changes;
    impl_->write(key, Value(v));
}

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

void UserStore::forEachIntegerWithPrefix(const std::string& prefix,
                                         const std::function<void(std::string_view key, int32_t value)>& fn) const {
    impl_->readPrefix(prefix, fn);
}

size_t UserStore::removeKeysWithPrefix(const std::string& prefix) {
    size_t count = 0;
    ++impl_->changes;
    impl_->removePrefix(prefix, count);
    return count;
}

std::vector<UserStore::Change> UserStore::all() const {
    std::vector<Change> out;
    sqlite3* db = impl_->current;
    if (!db) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv ORDER BY key", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        out.emplace_back(std::move(key), valueOf(st, 1));
    }
    sqlite3_finalize(st);
    return out;
}

// Each scope is a savepoint: the outermost one begins and, when released, commits the
// transaction; an inner abandon() rolls back only what that scope wrote.
UserStore::Transaction::Transaction(UserStore& store) : store_(store) {
    Impl& im = *store_.impl_;
    if (!im.current) {
        done_ = true;
        return;
    }
    std::string why;
    if (Impl::exec(im.current, "SAVEPOINT s" + std::to_string(im.depth), &why) == SQLITE_OK) {
        im.scopeStarts.push_back(im.pending.size());
        ++im.depth;
    } else {
        logTagged(kTag, "store: cannot begin a transaction: %s", why.c_str());
        done_ = true;
    }
}

UserStore::Transaction::~Transaction() {
    if (!done_) abandon();
}

void UserStore::Transaction::commit() {
    if (done_) return;
    done_ = true;
    ++store_.impl_->changes;
    store_.impl_->commitScope();
}

void UserStore::Transaction::abandon() {
    if (done_) return;
    done_ = true;
    ++store_.impl_->changes;
    store_.impl_->abandonScope();
}

} // namespace eng
