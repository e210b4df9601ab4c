#pragma once

#include "engine/base/Geometry.h"

namespace yomineko {

// Layout scaling helper. Static only.
class Pemko {
public:
    Pemko() = delete;
    // Per axis, the smaller of box and picture divided by the larger (never above 1).
    static eng::Size ScaleMeasure(eng::Size box, eng::Size picture);
};

} // namespace yomineko
