#include "game/common/ParentsLook.h"

#include <algorithm>

#include "engine/scene/Label.h"

namespace yomineko::parents {

namespace {
constexpr const char* kFace = "BRONSAFONT_B.ttf";   // Klee One, cut to the game's characters
} // namespace

eng::Label* label(const std::string& text, float size, const eng::Color4B& colour) {
    auto* l = eng::Label::createWithTTF(text, kFace, std::max(size, kSmallestText));
    l->setTextColor(colour);
    return l;
}

} // namespace yomineko::parents
