#pragma once

#include "engine/base/Color.h"
#include "game/progress/ProgressRules.h"

namespace yomineko {

// How a state is drawn on the progress picture and its legend: the tile's colour, its
// letters' colour and a mark, so that no state is told by colour alone. The five colours stay
// at least 20 apart (CIEDE2000) also as a viewer with deuteranopia, protanopia or tritanopia
// sees them; the marks are the school's own (△ seen, ○ right, × wrong, ◎ very good).
struct MasteryLook {
    eng::Color4B back, text;
    const char* mark;   // "" for a word not met yet
};

inline constexpr MasteryLook kMasteryLooks[] = {
    {{236, 234, 228, 255}, {120, 110, 100, 255}, ""},     // not met yet: paper grey
    {{255, 173, 65, 255}, {61, 27, 15, 255}, "△"},        // met: amber
    {{110, 180, 235, 255}, {61, 27, 15, 255}, "○"},       // read right: sky blue
    {{190, 69, 56, 255}, {255, 255, 255, 255}, "×"},      // missed, in review: brick red
    {{35, 70, 130, 255}, {255, 255, 255, 255}, "◎"},      // learned: navy
};
inline constexpr int kMasteryCount = 5;

inline const MasteryLook& masteryLook(Mastery m) { return kMasteryLooks[static_cast<int>(m)]; }

} // namespace yomineko
