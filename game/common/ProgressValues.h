#pragma once

#include <string>

#include "engine/platform/UserStore.h"

namespace yomineko {

// Whether key is one of the catalogue's integer keys (SaveKeys.h) with its placeholders in
// range (grade, drill, question, fish tag, day) and value a whole number sound for it
// (keys::isSound of KeyRanges.h, with a day's grace for a device whose date is ahead): ""
// when it is, else why not in a few words ("question1-1 = 7 is outside 0-3"). For values
// from outside the store (a progress file), where a wrong one is refused, not mended.
std::string progressValueProblem(const std::string& key, const eng::UserStore::Value& value);

} // namespace yomineko
