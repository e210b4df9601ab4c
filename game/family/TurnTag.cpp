/*
 * Sizes a coloured pill around the active child's name, so the caller only has to place the
 * returned node and add it to a parent.
 */
#include "game/family/TurnTag.h"

#include "engine/Engine.h"
#include "game/common/ParentsLook.h"
#include "game/family/Family.h"

namespace yomineko {

namespace {
constexpr float kPaddingX = 5.f, kPaddingY = 2.f;
} // namespace

eng::Node* makeTurnTag(float fontSize) {
    if (Family::children().size() < 2) return nullptr;
    const Child who = Family::active();
    auto* name = parents::label(who.name.empty() ? Family::defaultName(Family::activeSlot()) : who.name, fontSize);
    const eng::Size ls = name->getContentSize();
    const eng::Color3B c = childColour(who.colour);
    // Padding goes on both sides: a 40 by 14 label gives a 50 by 18 pill.
    auto* pill = eng::ColorLayer::create(eng::Color4B(c.r, c.g, c.b, 255), ls.width + 2 * kPaddingX, ls.height + 2 * kPaddingY);
    pill->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Child positions count from the pill's lower left corner, so half its size is the centre.
    name->setPosition(pill->getContentSize().width / 2, pill->getContentSize().height / 2);
    pill->addChild(name);
    pill->setName("turnTag");
    return pill;
}

} // namespace yomineko
