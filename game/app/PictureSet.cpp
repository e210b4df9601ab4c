#include "game/app/PictureSet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/scene/SpriteFrameCache.h"

namespace yomineko {

namespace {
constexpr float kBaseScale = 2.f;
constexpr float kSharpScale = 4.f;
constexpr const char* kSharpFolder = "4x";
// Half way between the two sets on a ratio scale (2 x sqrt 2): each screen gets the set it
// stretches or shrinks the least.
const float kSharpFrom = kBaseScale * std::sqrt(2.f);
} // namespace

PictureSet PictureSet::forScreen(float pixelsPerPoint, bool has4x) {
    if (has4x && std::isfinite(pixelsPerPoint) && pixelsPerPoint > kSharpFrom) return {kSharpScale, {kSharpFolder}};
    return {kBaseScale, {}};
}

PictureSet PictureSet::apply(const eng::View& view) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    std::error_code ec;
    const std::string& root = files.getResourceRoot();
    const bool has4x = !root.empty() && std::filesystem::is_directory(std::filesystem::path(root) / kSharpFolder, ec);
    const PictureSet set = forScreen(view.getPixelsPerPoint(), has4x);
    eng::Director::getInstance().setContentScaleFactor(set.contentScale);
    if (files.getResolutionFolders() != set.resolutionFolders) {
        files.setResolutionFolders(set.resolutionFolders);
        // A texture of the other set would draw at twice or half its size.
        eng::TextureCache::getInstance().removeAll();
        eng::SpriteFrameCache::getInstance().removeAll();
    }
    return set;
}

} // namespace yomineko
