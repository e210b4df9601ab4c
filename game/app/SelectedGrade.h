#pragma once

namespace yomineko {

// The grade chosen last ("selectedGrade"), 1-6. A stored value outside that range (a damaged
// store) is logged, replaced by grade 1 in the store and read as 1, so that every screen that
// reads the key afterwards (the drill menu, the quiz it opens) agrees on the grade.
int loadSelectedGrade();

} // namespace yomineko
