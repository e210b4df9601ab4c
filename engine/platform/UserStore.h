#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class StoreSync;

// Typed keys in one SQLite file (WAL). Every write is committed before it returns unless a
// Transaction is open, whose commit makes all its writes land at once. Absent keys read
// 0 / 0.0 / "" / false. One game process owns the data folder from its first open() to
// close(): the store of a folder below it (a child's) opens without letting the folder go,
// so a second copy of the game is refused whichever of the folder's stores is open.
//
// What open() does with a file it cannot use as it is:
// - in use by another copy of the game (a lock), or a folder/file that cannot be created,
//   opened or written (permission, read-only, I/O error, not a store of ours): open() fails,
//   nothing on disk is touched, and the host must leave (getOpenFailure() says which).
// - damaged (SQLite calls it not a database or corrupt, integrity_check fails, or its header
//   or table definition is not what this store writes, which would leave it unwritable): the
//   file and its WAL are kept under a timestamped name, the rows that still read back as this
//   store writes them (integers, flags, floats, texts) are carried into a fresh store, one log
//   line. Nothing else is ever moved aside.
// - damaged and it cannot be set aside, or the disk is full: the game plays on without
//   saving (isSaving() false), the file left exactly as it is, said once in the log.
// A write that fails later because the disk filled up (the usual way a full disk shows: an
// existing store opens without writing) or the file became read-only or unreadable does the
// same: one log line naming the cause (once a session, to close(), however many of the
// folder's stores meet it), then every later write lands in a copy in memory, so
// scenes still hand over through the store; the copy goes with close() or the next open().
class UserStore {
public:
    using Value = std::variant<int32_t, float, std::string, bool>;
    using Change = std::pair<std::string, Value>;

    // Why the last open() failed.
    enum class OpenFailure { None, InUse, FolderUnusable };

    // The store in use; open() must have been called (until then reads give defaults and
    // writes are dropped with a log line).
    static UserStore& getInstance();
    // Opens (or creates) "<dir>/progress.sqlite". dir "" = SDL's per-user data directory of
    // the application named by setPerUserFolder. True when the game may run on it (saving, or
    // playing without saving); false when it must leave (see above). The store open before
    // is closed; the folder lock is kept when dir is the held folder or below it, else moved.
    bool open(const std::string& dir);
    // Names the per-user data directory (organisation and application, as SDL_GetPrefPath
    // takes them); called by the application before open("").
    static void setPerUserFolder(const std::string& organisation, const std::string& application);
    // Closes the store and lets the data folder go (the host, at exit).
    void close();
    // Where the file's commits go beyond SQLite (the browser's IndexedDB); null = nowhere
    // else. Installed before open(); not owned, must outlive the store's use.
    static void setSync(StoreSync* sync);
    // Open, saving or not.
    bool isOpen() const;
    // Open and every commit reaches the file.
    bool isSaving() const;
    OpenFailure getOpenFailure() const;
    // The cause of the last failed open in a few words ("in use by another copy of the game",
    // "read-only", "permission denied"); "" after a successful one.
    const std::string& getOpenFailureCause() const;
    // Deletes the store file of dir with every file named after it (WAL, shared memory,
    // journal, damaged copies kept aside) and dir itself when that leaves it empty. Refuses
    // (false) the store that is open; true when none of those files is left.
    bool removeStoreIn(const std::string& dir);
    const std::string& getPath() const;

    void setIntegerForKey(const std::string& key, int32_t v);
    // v into every key of keys in one statement, as that many setIntegerForKey calls would
    // (one commit, the observers told of each key in order), without their per-key cost.
    void setIntegerForKeys(const std::vector<std::string>& keys, int32_t v);
    void setFloatForKey(const std::string& key, float v);
    void setStringForKey(const std::string& key, const std::string& v);
    void setBoolForKey(const std::string& key, bool v);
    int32_t getIntegerForKey(const std::string& key, int32_t def = 0) const;
    float getFloatForKey(const std::string& key, float def = 0.f) const;
    std::string getStringForKey(const std::string& key, const std::string& def = "") const;
    bool getBoolForKey(const std::string& key, bool def = false) const;
    // Every key that starts with prefix, with its value read as getIntegerForKey reads it,
    // handed to fn in key order once all are read (none when the read fails): one query, whose
    // cost follows the keys found, not the size of the store. key lives for the call only.
    void forEachIntegerWithPrefix(const std::string& prefix,
                                  const std::function<void(std::string_view key, int32_t value)>& fn) const;
    // Deletes every key that starts with prefix in one statement, committed like a write (with
    // the Transaction when one is open); each removed key reads as absent again, and the
    // observers are told of it as a write of 0, in key order. Returns how many went.
    size_t removeKeysWithPrefix(const std::string& prefix);
    // Writes are already durable; kept for callers that flush after saving.
    void flush() {}
    // Changes whenever what a key reads as may have changed (a write, a removal, a commit or
    // a rollback, another file opened or the store closed): a reader may keep what it worked
    // out from the store for as long as this stays the same. Main thread only.
    uint64_t getChangeCount() const;
    // Every key with its value, ordered by key (QA store dump).
    std::vector<Change> all() const;
    // Called after every write that reached the store, in order (tests, the QA event log);
    // inside a Transaction as each write is made.
    void setWriteObserver(std::function<void(const std::string& key, const Value& value)> observer);
    // Called once per commit that returned, with its writes in order: a write outside a
    // Transaction, or everything the outermost scope kept (abandoned writes left out).
    void setCommitObserver(std::function<void(const std::vector<Change>& writes)> observer);

    // Groups writes into one atomic commit; nests (only the outermost commits). Its writes
    // are kept only when commit() is called: a scope left without it (an early return, an
    // exception) is rolled back as abandon() would.
    class Transaction {
    public:
        explicit Transaction(UserStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();
        // Throws away the writes made inside.
        void abandon();
    private:
        UserStore& store_;
        bool done_ = false;
    };

    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;
    ~UserStore();

private:
    UserStore();
    // close() without letting the folder go.
    void closeStore();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
