/*
 * Words a failed open() from the failure kind, path and cause the store still holds.
 */
#include "hosts/common/StoreProblem.h"

#include "engine/platform/UserStore.h"

namespace yomineko::host {

std::string storeProblemText(const eng::UserStore& store) {
    // Every value but InUse, even one meaning no failure, falls through to the folder message.
    if (store.getOpenFailure() == eng::UserStore::OpenFailure::InUse)
        return "Yomineko is already open.\nAnother copy of the game is using its progress (" + store.getPath() +
               ").\nClose the other copy first, then start it again.";
    return "Yomineko cannot keep its progress in " + store.getPath() + " (" + store.getOpenFailureCause() +
           ").\nGive it a folder it can write to (--data-dir), then start it again.";
}

} // namespace yomineko::host
