#include "game/menu/PlatePlan.h"

#include <algorithm>

namespace yomineko::menu {

PlatePlan planPlate(const PlateVisit& visit) {
    const int earned = visit.points / kPairsPerPlate;
    const int reachedBefore = visit.lastPoints / kPairsPerPlate;

    PlatePlan plan{};
    plan.feed = visit.back && earned > reachedBefore;
    // A full plate left by an earlier visit (saved when it could not be fed) counts as eaten.
    plan.startPairs = std::clamp(visit.lastPairs, 0, kPairsPerPlate);
    if (plan.startPairs == kPairsPerPlate) plan.startPairs = 0;
    if (plan.feed) {
        plan.targetPairs = kPairsPerPlate;
        plan.carriedPairs = visit.points % kPairsPerPlate;
    } else {
        // Without a feeding the plate shows what is left over the earned plates; a plate that
        // fills while nobody watches is eaten unseen.
        plan.targetPairs = visit.points % kPairsPerPlate;
        plan.startPairs = std::min(plan.startPairs, plan.targetPairs);
    }

    const int due = plan.feed ? earned - 1 : earned;
    const bool mayRise = visit.points >= visit.lastPoints;
    plan.status = visit.savedStatus >= due || mayRise ? due : visit.savedStatus;
    return plan;
}

} // namespace yomineko::menu
