#pragma once

namespace yomineko::menu {

// Nine fish pairs fill the cat's plate; one point is one pair.
inline constexpr int kPairsPerPlate = 9;

// One visit of the drill menu, as the store holds it.
struct PlateVisit {
    int points;       // the grade's points now (0-90)
    int lastPoints;   // "oldTotalScore": the points at the last visit
    int lastPairs;    // "oldtotal": pairs left on the plate at the last visit (0-9)
    int savedStatus;  // "catstatus": the cat's level as saved
    bool back;        // "back": the player has just closed a drill
};

// What the visit shows and saves.
struct PlatePlan {
    int startPairs;    // drawn at once
    int targetPairs;   // pairs start..target-1 fall when back; 9 when the plate is fed
    int carriedPairs;  // fall onto the emptied plate after the feeding
    bool feed;         // the full plate goes to the cat (its level rises by one)
    int status;        // the cat's level from the start of the visit (before the feeding)
};

// A full plate is fed only on the way back from a drill whose points rose to or past a
// multiple of 9 that the last visit had not reached. The level follows the plates the
// points have earned (the one being fed excepted): it comes down to them, and rises to
// them only when the points did not fall, so lower points never raise it.
PlatePlan planPlate(const PlateVisit& visit);

} // namespace yomineko::menu
