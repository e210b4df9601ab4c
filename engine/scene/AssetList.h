#pragma once

#include <string>
#include <vector>

namespace eng {

// Names of what a screen will show or play after it is built: pictures, sprite sheets,
// particle files and sound effects. Nodes fill one in Node::listAssets from the same tables
// they draw from; the director loads it all while the scene is built and fades in. Each name
// is kept once, in the order first given; empty names are skipped.
class AssetList {
public:
    void addPicture(const std::string& file);
    // The format (one %d) with every number from first to last: "item%d_L.png", 1, 11.
    void addPictures(const char* format, int first, int last);
    void addSpriteSheet(const std::string& plist);
    void addParticles(const std::string& plist);
    void addEffect(const std::string& file);

    const std::vector<std::string>& getPictures() const { return pictures_; }
    const std::vector<std::string>& getSpriteSheets() const { return sheets_; }
    const std::vector<std::string>& getParticles() const { return particles_; }
    const std::vector<std::string>& getEffects() const { return effects_; }
    bool empty() const;

private:
    std::vector<std::string> pictures_, sheets_, particles_, effects_;
};

} // namespace eng
