/*
 * Collects asset names in four separate lists, with every add going through one helper that drops
 * empty and repeated names.
 */
#include "engine/scene/AssetList.h"

#include <algorithm>

#include "engine/base/StringFormat.h"

namespace eng {

namespace {
void addOnce(std::vector<std::string>& names, const std::string& name) {
    // A linear search keeps the order of first adding, at a cost that grows with the list.
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(name);
}
} // namespace

void AssetList::addPicture(const std::string& file) { addOnce(pictures_, file); }

void AssetList::addPictures(const char* format, int first, int last) {
    // Both ends are included; first greater than last adds nothing.
    for (int i = first; i <= last; ++i) addOnce(pictures_, eng::format(format, i));
}

void AssetList::addSpriteSheet(const std::string& plist) { addOnce(sheets_, plist); }

void AssetList::addParticles(const std::string& plist) { addOnce(particles_, plist); }

void AssetList::addEffect(const std::string& file) { addOnce(effects_, file); }

bool AssetList::empty() const { return pictures_.empty() && sheets_.empty() && particles_.empty() && effects_.empty(); }

} // namespace eng
