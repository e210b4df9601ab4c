#pragma once
// Finding the buttons a player sees, in the order a touch reaches them: the QA driver's taps
// and the benchmarks' scripted play both go through this.

#include <string>

namespace eng {
class MenuItem;
} // namespace eng

namespace yomineko::host {

// What a wanted item is known by: a label in it that reads exactly the text, or the picture
// it shows (its own, its normal image's file or that image's sprite frame name).
enum class ItemBy { Text, Picture };

// The shown item of the running scene known by `wanted` that is drawn last (so a touch on it
// reaches it first), or nullptr. The item lives as long as the scene keeps it.
eng::MenuItem* topmostShownItem(ItemBy by, const std::string& wanted);

} // namespace yomineko::host
