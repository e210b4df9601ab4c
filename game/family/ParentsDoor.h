#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace eng {
class AssetList;
class Sprite;
class Touch;
} // namespace eng

namespace yomineko {

// The parents' door: a small picture that opens only when held for kHoldSeconds, so a
// small child does not open it by chance (a finger that leaves it gives up); a shorter
// touch shows a note for the adults saying so. Anchor
// (0.5, 0.5), content size the picture's, at least kSmallestTouch each way (its touch box).
class ParentsDoor : public eng::Node {
public:
    static constexpr float kHoldSeconds = 2.f;
    // onOpen runs once per completed hold.
    static ParentsDoor* create(std::function<void()> onOpen);
    // Its picture, for a screen before the one it stands on to load ahead.
    static void listAssetsAhead(eng::AssetList& assets);
    const char* getTypeName() const override { return "ParentsDoor"; }

protected:
    ParentsDoor() = default;
    bool initDoor(std::function<void()> onOpen);
    void onEnter() override;

private:
    bool began(eng::Touch* t);
    void moved(eng::Touch* t);
    void ended(eng::Touch* t);
    void cancelled();
    void opened(float);
    void showNote();
    bool inside(const eng::Touch* t) const;

    std::function<void()> onOpen_;
    eng::Sprite* picture_ = nullptr;
    bool holding_ = false;
    bool listening_ = false;
};

} // namespace yomineko
