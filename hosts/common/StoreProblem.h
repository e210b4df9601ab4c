#pragma once

#include <string>

namespace eng {
class UserStore;
}

namespace yomineko::host {

// What a player reads when the progress store could not be opened and the game leaves: the
// game is already open (another copy has the folder), or the folder cannot be used and why.
// For a store whose last open() failed; lines end with "\n" (a message window keeps them).
std::string storeProblemText(const eng::UserStore& store);

} // namespace yomineko::host
