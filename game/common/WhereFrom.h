#pragma once

// Values of "whereFrom": the screen shown last, so that the home screen shows its cover
// only when it is entered from the title.
namespace yomineko::whereFrom {

inline constexpr int kHomeFromMenu = 1;  // the home screen was entered from the drill menu
inline constexpr int kMenu = 2;          // the drill menu was shown
inline constexpr int kQuiz = 3;          // the quiz was shown

} // namespace yomineko::whereFrom
