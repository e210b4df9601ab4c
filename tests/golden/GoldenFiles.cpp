/*
 * Turns golden scripts and the raw output of their runs into stable text, and shows where two such
 * texts part. Settings come out of the script's own text, and each frame size listed there makes
 * one run with its own name. Dumps are parsed as JSON and written again with fixed field order,
 * rounding and left-out defaults, so equal screens give equal bytes. The comparison then works on
 * plain lines and knows nothing of JSON.
 */
#include "tests/golden/GoldenFiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "hosts/headless/QaSession.h"

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace yomineko::golden {
namespace {

constexpr const char* kSettingMark = "#!";
constexpr double kPointsPerStep = 100.0; // positions and sizes kept to 0.01 points
constexpr size_t kContextLines = 3;
constexpr size_t kShownLines = 40;       // changed lines shown of the first hunk
constexpr size_t kMaxLcsCells = 4'000'000; // line pairs compared; larger dumps get a plain hunk

// getline drops the line end and adds no empty line after a final one, so "a\nb" and "a\nb\n" both
// give two lines. Unequal texts can therefore have equal line lists, a case firstDifference
// reports on its own.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Splits at the first "x". stoi throws on a part without a number, such as the empty one in
// "x960", or on one too big for int, and both end as false. On false `size` may be half written,
// so the caller must drop it.
bool parseFrameSize(const std::string& word, FrameSize& size) {
    const size_t x = word.find('x');
    if (x == std::string::npos) return false;
    try {
        size.width = std::stoi(word.substr(0, x));
        size.height = std::stoi(word.substr(x + 1));
    } catch (const std::exception&) {
        return false;
    }
    return size.width > 0 && size.height > 0;
}

bool readSettings(GoldenScript& script, std::string& error) {
    for (const std::string& line : lines(script.text)) {
        // Only a mark at the very start of the line counts. A line "#!/bin/sh" would be taken as
        // the setting "/bin/sh" and refused.
        if (line.rfind(kSettingMark, 0) != 0) continue;
        std::istringstream words(line.substr(2));
        std::string key;
        words >> key;
        std::vector<std::string> values;
        for (std::string v; words >> v;) values.push_back(v);
        if (key == "frame-size" && !values.empty()) {
            // A second frame-size line replaces the sizes of the first instead of adding to them.
            script.frameSizes.clear();
            for (const std::string& v : values) {
                FrameSize size;
                if (!parseFrameSize(v, size)) {
                    error = script.file.string() + ": bad frame size " + v;
                    return false;
                }
                script.frameSizes.push_back(size);
            }
        } else if (key == "seed" && values.size() == 1) {
            script.seed = static_cast<uint32_t>(std::stoul(values[0]));
        } else if (key == "events" && values.size() == 1 && (values[0] == "on" || values[0] == "off")) {
            script.events = values[0] == "on";
        } else {
            error = script.file.string() + ": unknown setting: " + line;
            return false;
        }
    }
    // Runs are made by looping over the sizes, so a script with an empty list would drop out of
    // the tests unnoticed.
    if (script.frameSizes.empty()) script.frameSizes.push_back(FrameSize{});
    return true;
}

// 12.3456 becomes 1234.56, rounds to 1235 and comes back as 12.35. -0.001 rounds to -0.0, which
// equals 0.0 and is replaced by it.
double tidyNumber(double v) {
    const double r = std::round(v * kPointsPerStep) / kPointsPerStep;
    return r == 0.0 ? 0.0 : r; // no "-0"
}

// Whole numbers without a fraction ("160", not "160.0"), the rest to 0.01.
json tidyValue(double v) {
    const double r = tidyNumber(v);
    // The bound keeps the cast well inside long long; larger whole numbers and infinity stay
    // doubles.
    if (r == std::floor(r) && std::fabs(r) < 1e9) return static_cast<long long>(r);
    return r;
}

json tidyNumbers(const json& value) {
    if (value.is_number()) return tidyValue(value.get<double>());
    if (!value.is_array()) return value;
    json out = json::array();
    for (const json& v : value) out.push_back(tidyNumbers(v));
    return out;
}

// Anything but an array of two numbers gives false, so a field of another shape is printed rather
// than left out as the usual value.
bool isPair(const json& value, double a, double b) {
    return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number() &&
           value[0].get<double>() == a && value[1].get<double>() == b;
}

// One node's own fields, on one line, in a fixed order.
std::string nodeLine(const json& node) {
    // ordered_json keeps insertion order where plain json sorts its keys, so moving an assignment
    // below changes the expected files.
    ordered_json out;
    out["type"] = node.value("type", "");
    out["tag"] = node.value("tag", 0);
    out["z"] = node.value("z", 0);
    if (node.contains("picture") && !node["picture"].is_null()) out["picture"] = node["picture"];
    if (node.contains("text") && !node["text"].is_null()) out["text"] = node["text"];
    out["position"] = tidyNumbers(node.value("position", json::array()));
    out["size"] = tidyNumbers(node.value("size", json::array()));
    if (node.contains("anchor") && !isPair(node["anchor"], 0.5, 0.5)) out["anchor"] = tidyNumbers(node["anchor"]);
    if (node.contains("scale") && !isPair(node["scale"], 1, 1)) out["scale"] = tidyNumbers(node["scale"]);
    // The rounded value decides: a rotation of 0.004 becomes 0 and is left out.
    if (node.contains("rotation") && node["rotation"].is_number() && tidyNumber(node["rotation"].get<double>()) != 0)
        out["rotation"] = tidyValue(node["rotation"].get<double>());
    if (node.contains("opacity") && node["opacity"] != 255) out["opacity"] = node["opacity"];
    if (node.contains("color") && node["color"] != json::array({255, 255, 255})) out["color"] = node["color"];
    if (node.contains("visible") && node["visible"] == false) out["visible"] = false;

    // The object stays open here; writeNode closes it, after the children if there are some.
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : out.items()) {
        if (!first) text += ", ";
        first = false;
        text += json(key).dump() + ": " + value.dump();
    }
    return text;
}

// Goes depth first, two more spaces per level. A node without children closes on its own line, and
// the comma after each child but the last keeps the whole text valid JSON.
void writeNode(const json& node, const std::string& indent, std::string& out) {
    out += indent + nodeLine(node);
    const json children = node.value("children", json::array());
    if (children.empty()) {
        out += "}";
        return;
    }
    out += ", \"children\": [\n";
    for (size_t i = 0; i < children.size(); ++i) {
        writeNode(children[i], indent + "  ", out);
        out += i + 1 < children.size() ? ",\n" : "\n";
    }
    out += indent + "]}";
}

} // namespace

std::vector<GoldenScript> readScripts(const fs::path& folder, std::string& error) {
    std::vector<GoldenScript> scripts;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".qa") continue;
        GoldenScript script;
        script.name = entry.path().stem().string();
        script.file = entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        script.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // One bad setting drops the scripts already read too, so the caller gets an empty list and
        // the reason in `error`.
        if (!readSettings(script, error)) return {};
        scripts.push_back(std::move(script));
    }
    if (ec) error = folder.string() + ": " + ec.message();
    // The directory iterator gives no fixed order; sorting keeps the order of the runs stable.
    std::sort(scripts.begin(), scripts.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return scripts;
}

// A script "title" with one size runs as "title"; with two, as "title-640x960" and
// "title-1080x2340". Adding a second size thus renames the existing run, and its expected folder
// has to follow.
std::string runName(const GoldenScript& script, const FrameSize& size) {
    if (script.frameSizes.size() < 2) return script.name;
    return script.name + "-" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string eventLines(const std::vector<qa::Event>& events) {
    std::string out;
    for (const qa::Event& e : events) {
        if (e.type == "log") continue;
        ordered_json line;
        line["frame"] = e.frame;
        line["type"] = e.type;
        line["name"] = e.name;
        line["args"] = e.args;
        out += line.dump() + "\n";
    }
    return out;
}

std::string tidyTree(const json& tree) {
    std::string out;
    writeNode(tree, "", out);
    return out + "\n";
}

std::string tidyStore(const json& store) { return store.dump(2) + "\n"; }

std::string tidyDump(const std::string& text) {
    // With exceptions off, text that is not JSON gives a discarded value and is returned as it
    // came.
    const json value = json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return text;
    if (value.contains("type") && value.contains("children")) return tidyTree(value);
    return tidyStore(value);
}

// Cuts equal lines off both ends, builds a list of kept, removed and added lines for the middle,
// and prints its first hunk. Expected a, b, c against actual a, x, c leaves head 1 and tail 1, and
// prints "@@ -1,3 +1,3 @@" with " a", "-b", "+x", " c".
std::string firstDifference(const std::string& expected, const std::string& actual, const std::string& fileName) {
    if (expected == actual) return "";
    const std::vector<std::string> a = lines(expected), b = lines(actual);
    std::ostringstream out;
    out << "--- expected/" << fileName << "\n+++ actual/" << fileName << "\n";
    if (a == b) return out.str() + "(the texts differ only in their line ends)\n";

    // Common head and tail are cut off first; the rest gets a line-by-line longest common
    // subsequence, so an inserted or changed line shows as one, not as the whole rest.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    // The tail may not reach into the head: for "x" against "x", "x" the head takes one line, the
    // tail stops at 0, and one added line is left.
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    const size_t n = a.size() - tail - head, m = b.size() - tail - head;

    struct Op {
        char mark; // ' ', '-', '+'
        size_t ai, bi;
    };
    std::vector<Op> ops;
    if (n * m <= kMaxLcsCells) {
        // lcs[i][j] is the longest match between the rest of a from i and the rest of b from j.
        // The extra row and column of zeros stand for an empty rest. Filling from the end lets the
        // walk below go forwards.
        std::vector<std::vector<uint32_t>> lcs(n + 1, std::vector<uint32_t>(m + 1, 0));
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                lcs[i][j] = a[head + i] == b[head + j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[head + i] == b[head + j]) ops.push_back({' ', head + i++, head + j++});
            else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) ops.push_back({'-', head + i++, 0});
            else ops.push_back({'+', 0, head + j++});
        }
    } else {
        for (size_t i = 0; i < n; ++i) ops.push_back({'-', head + i, 0});
        for (size_t j = 0; j < m; ++j) ops.push_back({'+', 0, head + j});
    }
    // The common tail returns as unchanged lines to serve as context. The head is not in `ops`, so
    // ops[0] is the first line after it.
    for (size_t k = 0; k < tail; ++k) ops.push_back({' ', a.size() - tail + k, b.size() - tail + k});

    // The first hunk: context before, the changed lines, and context after them.
    size_t last = 0;
    // Up to six equal lines between two changes keep them in one hunk, since their contexts of
    // three would touch; the seventh ends it.
    size_t equalRun = 0;
    for (size_t k = 0; k < ops.size(); ++k) {
        if (ops[k].mark == ' ') {
            if (++equalRun > 2 * kContextLines) break;
        } else {
            equalRun = 0;
            last = k;
        }
    }
    const size_t from = head > kContextLines ? head - kContextLines : 0;
    const size_t to = std::min(ops.size(), last + 1 + kContextLines);
    std::vector<std::string> hunk;
    size_t aCount = head - from, bCount = head - from, changed = 0;
    for (size_t i = from; i < head; ++i) hunk.push_back(" " + a[i]);
    for (size_t k = 0; k < to; ++k) {
        const Op& op = ops[k];
        // Changes past the limit are counted in `changed` but neither printed nor added to the
        // header's counts. With 55 changes, 40 are shown and the note says 15 more.
        if (op.mark != ' ' && ++changed > kShownLines) continue;
        hunk.push_back(std::string(1, op.mark) + (op.mark == '+' ? b[op.bi] : a[op.ai]));
        aCount += op.mark != '+';
        bCount += op.mark != '-';
    }
    out << "@@ -" << from + 1 << "," << aCount << " +" << from + 1 << "," << bCount << " @@\n";
    for (const std::string& line : hunk) out << line << "\n";
    if (changed > kShownLines) out << "... and " << changed - kShownLines << " more changed lines in this hunk\n";
    size_t later = 0;
    for (size_t k = to; k < ops.size(); ++k) later += ops[k].mark != ' ';
    if (later) out << "... and " << later << " more changed lines further down\n";
    return out.str();
}

} // namespace yomineko::golden
