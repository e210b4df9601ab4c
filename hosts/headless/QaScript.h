#pragma once

#include <string>
#include <vector>

namespace yomineko::qa {

// One command of a QA script, checked for its name and the number and kind of its arguments.
struct QaCommand {
    int line = 0;          // 1-based line of the script it stands on
    std::string source;    // the command as written, for messages
    std::string name;      // "tap", "expect-key", ...
    std::vector<std::string> args;
};

// Splits a script into commands: one a line or several separated by ";", "#" to the end of
// the line is a comment, double quotes keep spaces, ";" and "#" ("\"" and "\\" inside).
// False on the first malformed command; error then reads "line N: ...".
bool parseScript(const std::string& script, std::vector<QaCommand>& commands, std::string& error);

// Strict number forms of the script: a 32-bit integer, a finite decimal.
bool parseInt32(const std::string& text, int& value);
bool parseNumber(const std::string& text, double& value);

} // namespace yomineko::qa
