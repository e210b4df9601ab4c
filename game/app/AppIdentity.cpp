/*
 * Gives the log its tag and the user store its folder from the same application name, so the two
 * agree.
 */
#include "game/app/AppIdentity.h"

#include "engine/base/Log.h"
#include "engine/platform/UserStore.h"

namespace yomineko {

void applyAppIdentity() {
    eng::Log::setAppTag(kApplicationName);
    eng::UserStore::setPerUserFolder(kOrganisation, kApplicationName);
}

} // namespace yomineko
