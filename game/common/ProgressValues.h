#pragma once

#include <string>

#include "engine/platform/UserStore.h"

namespace yomineko {

// Whether key is one of the catalogue's progress keys (SaveKeys.h) with its placeholders in
// range and value of the key's type and in the key's range: "" when it is, else why not in a
// few words ("question1-1 = 7 is outside 0-3"). Used for values coming from outside the
// store (a progress file), where a wrong one is refused rather than mended.
std::string progressValueProblem(const std::string& key, const eng::UserStore::Value& value);

} // namespace yomineko
