#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class StoreSync;

// Typed keys in one SQLite file (WAL). Every write is committed before it returns unless a
// Transaction is open, whose commit makes all its writes land at once. Absent keys read
// 0 / 0.0 / "" / false. A damaged or unreadable file is moved aside (kept, with a timestamp
// in its name) and a fresh store started, with one log line.
class UserStore {
public:
    using Value = std::variant<int32_t, float, std::string, bool>;

    // The store in use; open() must have been called (until then reads give defaults and
    // writes are dropped with a log line).
    static UserStore& getInstance();
    // Opens (or creates) "<dir>/progress.sqlite". dir "" = SDL's per-user data directory of
    // the application named by setPerUserFolder.
    bool open(const std::string& dir);
    // Names the per-user data directory (organisation and application, as SDL_GetPrefPath
    // takes them); called by the application before open("").
    static void setPerUserFolder(const std::string& organisation, const std::string& application);
    void close();
    // Where the file's commits go beyond SQLite (the browser's IndexedDB); null = nowhere
    // else. Installed before open(); not owned, must outlive the store's use.
    static void setSync(StoreSync* sync);
    bool isOpen() const;
    const std::string& getPath() const;

    void setIntegerForKey(const std::string& key, int32_t v);
    void setFloatForKey(const std::string& key, float v);
    void setStringForKey(const std::string& key, const std::string& v);
    void setBoolForKey(const std::string& key, bool v);
    int32_t getIntegerForKey(const std::string& key, int32_t def = 0) const;
    float getFloatForKey(const std::string& key, float def = 0.f) const;
    std::string getStringForKey(const std::string& key, const std::string& def = "") const;
    bool getBoolForKey(const std::string& key, bool def = false) const;
    // Writes are already durable; kept for callers that flush after saving.
    void flush() {}
    // Every key with its value, ordered by key (QA store dump).
    std::vector<std::pair<std::string, Value>> all() const;
    // Called after every write that reached the store, in order (tests, the QA event log).
    void setWriteObserver(std::function<void(const std::string& key, const Value& value)> observer);

    // Groups writes into one atomic commit; nests (only the outermost commits). Rolled back
    // when destroyed without commit() only if abandon() was called.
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
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
