#pragma once

#include "engine/base/Log.h"

namespace yomineko::web {

// The browser console of a played game: every log line except those that give the play away
// (the question's record, word, reading and choices) and the ad hooks' calls, which anyone
// opening the console (a curious child) would otherwise read. The page's debug flag (?debug=1,
// and the QA hooks) installs no filter and shows them all. Lines go to stderr (the console).
class ReleaseConsoleLogSink : public eng::LogSink {
public:
    void write(const eng::LogLine& line) override;
    // True for the lines a release console leaves out.
    static bool isHidden(const eng::LogLine& line);
};

} // namespace yomineko::web
