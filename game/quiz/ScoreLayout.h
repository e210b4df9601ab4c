#pragma once

#include <array>

#include "engine/base/Geometry.h"

namespace yomineko::quiz {

// The result's score line: sprites A (hundreds "1"), B (tens), C (the "0") and D (the
// score word), laid out left to right without gaps, centred on centreX, at their display
// size (content size x scale). D sits on C's bottom edge. Pieces not shown (A below 10,
// B for 0) keep the centre. Positions in design points.
struct ScoreLayout {
    std::array<bool, 4> shown{};
    std::array<eng::Vec2, 4> positions{};
};

// score 0-10 (cleared questions); sizes are the four sprites' content sizes.
ScoreLayout layoutScore(int score, const std::array<eng::Size, 4>& sizes, float centreX, float lineY,
                        float scale);

} // namespace yomineko::quiz
