#pragma once

#include <string>

#include "engine/base/Color.h"

namespace eng {
class Label;
}

namespace yomineko {

// The look the parents' screens share with the rest of the game: its paper and ink, and its
// face (Klee One, the quiz's letters) for every line, in design points.
namespace parents {

inline constexpr eng::Color4B kPaper{255, 250, 240, 255};
inline constexpr eng::Color4B kInk{61, 27, 15, 255};
inline constexpr eng::Color4B kFaintInk{120, 92, 72, 255};
inline constexpr eng::Color4B kPlainButton{236, 226, 208, 255};
inline constexpr eng::Color4B kChosen{255, 214, 140, 255};
// A button that deletes something: red with white letters, never the colour of "go on".
inline constexpr eng::Color4B kDestructive{196, 48, 40, 255};
inline constexpr eng::Color4B kDestructiveInk{255, 255, 255, 255};
inline constexpr eng::Color4B kDim{0, 0, 0, 140};

// The smallest text on the parents' screens, in points.
inline constexpr float kSmallestText = 9.f;

// An autoreleased label in the game's face, never under kSmallestText points; characters the
// face lacks (a child's name, simplified Chinese) come from the text system's fallback.
eng::Label* label(const std::string& text, float size, const eng::Color4B& colour = kInk);

} // namespace parents
} // namespace yomineko
