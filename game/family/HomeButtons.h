#pragma once

#include "engine/base/Geometry.h"

namespace eng {
class Node;
}

namespace yomineko {

// The family's two additions to the home screen: the parents' door in the top-left corner
// (held two seconds, it opens the progress picture) and, only with two or more children, the
// badge saying whose turn it is in the bottom-left corner, level with the brand button at
// brandY (a tap opens the picker of the children, TurnPicker). Added to home at z.
void addHomeButtons(eng::Node* home, const eng::Vec2& origin, const eng::Size& visible, float brandY, int z);

} // namespace yomineko
