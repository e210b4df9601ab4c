#pragma once
// Where a node lies in world points, for tests that tap it or check what it overlaps.

#include <algorithm>
#include <cmath>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace yktest {

// World centre of a node's content box: where a tap on it lands.
inline eng::Vec2 worldCentre(const eng::Node* node) {
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2.f, s.height / 2.f));
}

// The node's content box in world points (for nodes that are not turned).
inline eng::Rect worldBox(const eng::Node* node) {
    const eng::Size s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2::ZERO);
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

} // namespace yktest
