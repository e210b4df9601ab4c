/*
 * Passes files between the game and the host through one shared State holding a backend for
 * outgoing files and a receiver for incoming ones. Either may be absent: offer then fails with a
 * text for the player, pick does nothing, and deliver logs and drops the file. The two are
 * independent, so replacing one leaves the other in place.
 */
#include "engine/platform/FileExchange.h"

#include "engine/base/Log.h"

namespace eng {

namespace {
struct State {
    std::unique_ptr<FileExchange::Backend> backend;
    FileExchange::Receiver receiver;
};
State& state() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static auto* s = new State();
    return *s;
}
} // namespace

void FileExchange::install(std::unique_ptr<Backend> backend) { state().backend = std::move(backend); }

bool FileExchange::offer(const std::string& name, const std::string& bytes, std::string& where) {
    State& s = state();
    if (!s.backend) {
        where = "this version of the game cannot save files";
        logTagged("engine", "files: no host takes %s", name.c_str());
        return false;
    }
    return s.backend->offer(name, bytes, where);
}

bool FileExchange::canPick() { return state().backend && state().backend->canPick(); }

void FileExchange::pick() {
    if (canPick()) state().backend->pick();
}

void FileExchange::setReceiver(Receiver receiver) { state().receiver = std::move(receiver); }

bool FileExchange::hasReceiver() { return static_cast<bool>(state().receiver); }

// The receiver may replace itself while it handles the file: it runs from a copy.
bool FileExchange::deliver(const std::string& name, const std::string& bytes) {
    const Receiver receiver = state().receiver;
    if (!receiver) {
        logTagged("engine", "files: %s was brought in where no file is taken; ignored", name.c_str());
        return false;
    }
    receiver(name, bytes);
    return true;
}

} // namespace eng
