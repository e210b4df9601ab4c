/*
 * Keeps one touch's id with its start, current and previous points; all three are equal until
 * moveTo shifts the current point into previous, and the start never changes.
 */
#pragma once

#include "engine/base/Geometry.h"

namespace eng {

// One finger (or the mouse), in design points.
class Touch {
public:
    Touch(int id, const Vec2& location) : id_(id), location_(location), start_(location), previous_(location) {}
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getStartLocation() const { return start_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    void moveTo(const Vec2& p) { previous_ = location_; location_ = p; }
private:
    int id_;
    Vec2 location_, start_, previous_;
};

} // namespace eng
