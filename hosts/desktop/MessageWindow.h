#pragma once

#include <string>

namespace yomineko {

// How a message window ended.
enum class MessageWindowEnd {
    Closed,      // the player closed it
    NotShown,    // no screen, or nothing on it would show or close the window (logged)
    TimedOut,    // still open after the limit: taken down
    Interrupted, // SIGTERM or SIGINT came (SDL's quit event): taken down
};

// Shows text in SDL's message window and waits until the player closes it, at most limitMs
// milliseconds, or until the program is asked to quit. After SDL_Init(SDL_INIT_VIDEO |
// SDL_INIT_EVENTS), on the main thread; the window lives in a child process group of its own,
// which is ended whatever way the wait ends, so that nothing of it outlives the call.
MessageWindowEnd showMessageWindow(const char* title, const std::string& text, unsigned limitMs);

} // namespace yomineko
