#include "game/common/Pemko.h"

namespace yomineko {

namespace {
// The smaller value over the larger: 1 when equal, below 1 otherwise.
float ratio(float box, float picture) { return box <= picture ? box / picture : picture / box; }
} // namespace

eng::Size Pemko::ScaleMeasure(eng::Size box, eng::Size picture) {
    return eng::Size(ratio(box.width, picture.width), ratio(box.height, picture.height));
}

} // namespace yomineko
