#pragma once

#include <string>
#include <vector>

namespace yktest {

// Every record key of grade g as a player's store holds them, spelt out here rather than
// taken from the game, so that a slip in the game's own list shows: the four per-grade keys,
// then each of the 30 drills' level and its ten question flags.
inline std::vector<std::string> gradeRecordKeys(int g) {
    const std::string n = std::to_string(g);
    std::vector<std::string> keys = {"oldtotal" + n, "oldTotalScore" + n, "catstatus" + n, "grade" + n + "_isclear"};
    for (int d = 1; d <= 30; ++d) {
        keys.push_back("question" + n + "-" + std::to_string(d));
        for (int q = 1; q <= 10; ++q)
            keys.push_back("question" + n + "_" + std::to_string(d) + "_" + std::to_string(q) + "_is_clear");
    }
    return keys;
}

} // namespace yktest
