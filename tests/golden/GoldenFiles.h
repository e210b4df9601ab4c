#pragma once

// Golden runs: a QA script with a few "#!" settings, the readable dumps made from its run,
// and the diff shown when a dump no longer matches the committed one.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace yomineko::qa {
struct Event;
}

namespace yomineko::golden {

struct FrameSize {
    int width = 640, height = 960; // pixels
};

// A script of tests/golden/scripts. Settings are comment lines the driver itself skips:
//   #! frame-size 640x960 1080x2340   one run per size (default 640x960)
//   #! seed N                         (default 1)
//   #! events off                     no event log in the expected files
struct GoldenScript {
    std::string name;                  // file name without ".qa"
    std::filesystem::path file;
    std::string text;
    std::vector<FrameSize> frameSizes;
    uint32_t seed = 1;
    bool events = true;
};

// Every "*.qa" of the folder, sorted by name. A setting it cannot read leaves `error` set.
std::vector<GoldenScript> readScripts(const std::filesystem::path& folder, std::string& error);

// One run of a script: its name, and the folder of its expected files under expected/.
std::string runName(const GoldenScript& script, const FrameSize& size);

// The event log without debug log lines (their wording is free to change), one compact
// JSON object a line: {"frame":N,"type":T,"name":S,"args":[...]}.
std::string eventLines(const std::vector<qa::Event>& events);

// A tree dump of the driver cut to what describes the screen: type, tag, z, picture, text,
// position and size rounded to 0.01 points, and anchor, scale, rotation, opacity and
// visibility only where they differ from the usual value. One node a line, children indented.
std::string tidyTree(const nlohmann::json& tree);

// A store dump as pretty JSON, one key a line in key order.
std::string tidyStore(const nlohmann::json& store);

// A file the script wrote, made readable: tree dumps and store dumps by their shape,
// anything else unchanged.
std::string tidyDump(const std::string& text);

// "" when both texts are equal; else a unified-style hunk around the first lines that
// differ ("-" expected, "+" actual) under a header naming the file.
std::string firstDifference(const std::string& expected, const std::string& actual, const std::string& fileName);

} // namespace yomineko::golden
