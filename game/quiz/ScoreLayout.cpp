/*
 * Computes the centres of the four score sprites in two passes: the first sums the shown widths,
 * the second places the pieces from the left edge.
 */
#include "game/quiz/ScoreLayout.h"

namespace yomineko::quiz {

ScoreLayout layoutScore(int score, const std::array<eng::Size, 4>& sizes, float centreX, float lineY,
                        float scale) {
    ScoreLayout out;
    out.shown = {score >= 10, score != 0, true, true};
    float total = 0.f;
    for (int i = 0; i < 4; ++i) {
        out.positions[i] = eng::Vec2(centreX, lineY);
        if (out.shown[i]) total += sizes[i].width * scale;
    }
    float x = centreX - total / 2.f;
    for (int i = 0; i < 4; ++i) {
        if (!out.shown[i]) continue;
        const float w = sizes[i].width * scale;
        out.positions[i].x = x + w / 2.f;
        x += w;
    }
    // With lineY 100, C 40 high and D 20 high at scale 1, the bottom edge is 80 and D's centre 90.
    const float cBottom = lineY - sizes[2].height * scale / 2.f;
    out.positions[3].y = cBottom + sizes[3].height * scale / 2.f;
    return out;
}

} // namespace yomineko::quiz
