/*
 * Turns the text of a QA script into a list of checked commands. parseScript() walks the
 * characters once and splits them into words and commands; check() holds each command against the
 * grammar table before it is appended. Arguments stay texts: parseInt32() and parseNumber() only
 * test them here, and whoever runs the command calls them again for the values.
 */
#include "hosts/headless/QaScript.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/platform/Calendar.h"

namespace yomineko::qa {
namespace {

enum class Arg { Int, Number, Text, Scene, Date };

// One row for each command. The length of args is the exact number of arguments wanted, counted
// after the joining that restIsText brings.
struct Grammar {
    const char* name;
    std::vector<Arg> args;
    bool restIsText = false; // the last argument takes the rest of the command
};

// Built at the first call and kept. A new command needs a row here and a branch in QaSession's
// execute(), or one of the two refuses it.
const std::vector<Grammar>& grammar() {
    static const std::vector<Grammar> table = {
        {"set", {Arg::Text, Arg::Int}},
        {"launch", {}},
        {"start", {Arg::Scene}},
        {"frames", {Arg::Int}},
        {"wait", {Arg::Number}},
        {"tap", {Arg::Number, Arg::Number}},
        {"down", {Arg::Number, Arg::Number}},
        {"move", {Arg::Number, Arg::Number}},
        {"up", {Arg::Number, Arg::Number}},
        {"back", {}},
        {"date", {Arg::Date}},
        {"days", {Arg::Int}},
        {"tap-text", {Arg::Text}, true},
        {"tap-picture", {Arg::Text}},
        {"background", {}},
        {"foreground", {}},
        {"screenshot", {Arg::Text}},
        {"tree", {Arg::Text}},
        {"store", {Arg::Text}},
        {"export", {Arg::Text}},
        {"import", {Arg::Text}},
        {"import-replace", {Arg::Text}},
        {"drop", {Arg::Text}},
        {"expect-key", {Arg::Text, Arg::Int}},
        {"type", {Arg::Text}, true},
        {"type-erase", {}},
        {"type-done", {}},
    };
    return table;
}

std::string trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Returns an empty text when the command fits its row, else the complaint. It may rewrite
// cmd.args, so it has to run before the command is stored.
std::string check(QaCommand& cmd) {
    const Grammar* g = nullptr;
    for (const Grammar& candidate : grammar())
        if (cmd.name == candidate.name) g = &candidate;
    if (!g) return "unknown command '" + cmd.name + "'";
    // Unquoted words are joined with single spaces: tap-text New game comes in as two arguments
    // and leaves as "New game". Wider gaps survive only inside quotes. One joined argument is
    // enough because the rows with restIsText take exactly one.
    if (g->restIsText && cmd.args.size() > g->args.size()) {
        std::string joined;
        for (const std::string& a : cmd.args) joined += (joined.empty() ? "" : " ") + a;
        cmd.args = {joined};
    }
    if (cmd.args.size() != g->args.size()) {
        std::string usage = cmd.name;
        for (Arg a : g->args)
            usage += a == Arg::Int ? " INT" : a == Arg::Number ? " NUMBER" : a == Arg::Scene ? " main|menu|quiz"
                     : a == Arg::Date  ? " YYYY-MM-DD"
                                       : " TEXT";
        return "expected: " + usage;
    }
    // The counts are equal from here on, so args[i] exists for every kind in the row.
    for (size_t i = 0; i < g->args.size(); ++i) {
        const std::string& a = cmd.args[i];
        int iv = 0;
        double dv = 0;
        switch (g->args[i]) {
        case Arg::Int:
            if (!parseInt32(a, iv)) return "'" + a + "' is not a whole number";
            if (cmd.name == "frames" && iv < 0) return "frames must not be negative";
            break;
        case Arg::Number:
            if (!parseNumber(a, dv)) return "'" + a + "' is not a number";
            if (cmd.name == "wait" && dv < 0) return "wait must not be negative";
            break;
        case Arg::Date: {
            int day = 0;
            if (!eng::Calendar::parseDate(a, day)) return "'" + a + "' is not a date YYYY-MM-DD";
            break;
        }
        case Arg::Scene:
            if (a != "main" && a != "menu" && a != "quiz") return "unknown scene '" + a + "' (main, menu or quiz)";
            break;
        case Arg::Text:
            if (a.empty()) return "empty argument";
            break;
        }
    }
    return {};
}

} // namespace

// strtoll skips leading blanks by itself, hence the test of the first character. end has to reach
// the last byte, so "12x" fails. value is left alone on failure.
bool parseInt32(const std::string& text, int& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    // 3000000000 fits a long long and is refused here instead of wrapping in the cast.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

// Same rules as parseInt32(). errno catches 1e999, and isfinite() the words inf and nan, which
// strtod accepts.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// On failure commands still holds the ones before the bad command; on success error is not
// touched.
bool parseScript(const std::string& script, std::vector<QaCommand>& commands, std::string& error) {
    commands.clear();
    int line = 1;
    size_t i = 0;
    const size_t n = script.size();
    // The pass with i == n covers an empty script and the end after a last separator; it finds no
    // words and adds nothing.
    while (i <= n) {
        // One command: up to an unquoted ";", "#" or the end of the line.
        QaCommand cmd;
        cmd.line = line;
        std::string token, source;
        // inToken tells an empty quoted word from no word at all: the opening quote sets it, so ""
        // still becomes an argument.
        bool inToken = false, quoted = false, comment = false;
        const int startLine = line;
        for (; i < n; ++i) {
            char c = script[i];
            // Tested before the quotes, so a quoted text cannot run over a line end; it is
            // reported as unclosed below.
            if (c == '\n') break;
            if (comment) continue;
            if (quoted) {
                source += c;
                // A backslash before any other character is kept as it stands. token gets only the
                // escaped character, source gets both for the messages.
                if (c == '\\' && i + 1 < n && (script[i + 1] == '"' || script[i + 1] == '\\')) {
                    token += script[++i];
                    source += script[i];
                } else if (c == '"') {
                    quoted = false;
                } else {
                    token += c;
                }
                continue;
            }
            if (c == ';') break;
            if (c == '#') {
                comment = true;
                continue;
            }
            source += c;
            if (c == '"') {
                quoted = true;
                inToken = true;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (inToken) cmd.args.push_back(token);
                token.clear();
                inToken = false;
            } else {
                token += c;
                inToken = true;
            }
        }
        if (quoted) {
            error = "line " + std::to_string(startLine) + ": " + trimmed(source) + ": unclosed quote";
            return false;
        }
        // The last word has no blank after it to push it.
        if (inToken) cmd.args.push_back(token);
        if (!cmd.args.empty()) {
            cmd.name = cmd.args.front();
            cmd.args.erase(cmd.args.begin());
            cmd.source = trimmed(source);
            std::string problem = check(cmd);
            if (!problem.empty()) {
                error = "line " + std::to_string(startLine) + ": " + cmd.source + ": " + problem;
                return false;
            }
            commands.push_back(std::move(cmd));
        }
        if (i >= n) break;
        // Only a newline counts: commands separated by ";" share a line number.
        if (script[i] == '\n') ++line;
        ++i; // past ";" or newline
    }
    return true;
}

} // namespace yomineko::qa
