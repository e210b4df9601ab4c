// yomineko-qa: runs a script of taps and waits against the real game, headless and
// deterministic. Exit status 0 on success, 1 when a command or expectation fails or the progress
// store cannot be opened, 2 for bad usage.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/platform/Calendar.h"
#include "hosts/common/CommandLine.h"
#include "hosts/headless/QaSession.h"

namespace {
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;
} // namespace

int main(int argc, char** argv) {
    yomineko::qa::QaOptions options;
    // Frame size and resource folder stay as typed text here. They reach options only through
    // applyFrameAndResources, after parsing has succeeded.
    std::string frameSize = "640x960";
    std::string resources;
    std::vector<std::string> inline_scripts;
    std::string scriptFile;

    CLI::App cli{"Runs a QA script against the game, headless and deterministic.\n"
                 "Exit status: 0 success, 1 a command or expectation failed or the progress store\n"
                 "cannot be opened, 2 bad usage."};
    yomineko::host::addFrameSizeOption(cli, frameSize, "Screen size in pixels, WxH (default 640x960)");
    cli.add_option("--data-dir", options.dataDir, "Folder of the progress store (default: a fresh temporary one)");
    cli.add_option("--files-dir", options.filesDir, "Folder of the files the game offers (Back up; default: files in the data folder)");
    cli.add_option("--resources", resources, "Resource tree to load (default: the built tree)");
    yomineko::host::addLanguageOption(cli, options.language, "Language of the game's texts (default ja)");
    cli.add_option("--seed", options.seed, "Seed of every random choice (default 1)");
    cli.add_option("--events", options.eventsFile, "Write the event log here, one JSON object a line");
    cli.add_option("--info-base-url", options.infoBaseUrl, "Base address of the information page");
    // The default day is turned into text before the option is declared, because the help line
    // quotes it. Without --date this same text is parsed back below, so day 20185 becomes
    // 2025-04-07 and then 20185 again.
    std::string date = eng::Calendar::dateText(options.day);
    cli.add_option("--date", date, "Today's date, YYYY-MM-DD (default " + date + ")");
    cli.add_option("-e", inline_scripts, "Script text (commands separated by newlines or ';'); may repeat");
    cli.add_option("script", scriptFile, "Script file");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as a ParseError too: exit() prints the help and returns 0, which is
        // passed on. Its other codes are folded into 2, so the caller sees only the documented
        // statuses.
        int code = cli.exit(e);
        return code == 0 ? 0 : kBadUsage;
    }

    if (!eng::Calendar::parseDate(date, options.day)) {
        std::fprintf(stderr, "yomineko-qa: --date %s is not a date YYYY-MM-DD\n", date.c_str());
        return kBadUsage;
    }

    std::string script;
    if (!inline_scripts.empty() && !scriptFile.empty()) {
        std::fprintf(stderr, "yomineko-qa: give either -e SCRIPT or a script file, not both\n");
        return kBadUsage;
    }
    if (!scriptFile.empty()) {
        // Binary mode hands the script over byte for byte, with no line-end translation on any
        // platform.
        std::ifstream in(scriptFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "yomineko-qa: cannot read the script %s\n", scriptFile.c_str());
            return kBadUsage;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // An empty file gives an empty script and still goes on to the session. The "no script"
        // message depends on the file name being absent, not on its content.
        script = text.str();
    } else if (!inline_scripts.empty()) {
        // The newline keeps the last command of one -e apart from the first of the next: "a" and
        // "b" become "a\nb\n", two commands.
        for (const std::string& part : inline_scripts) script += part + "\n";
    } else {
        std::fprintf(stderr, "yomineko-qa: no script (give -e SCRIPT or a script file)\n%s", cli.help().c_str());
        return kBadUsage;
    }

    // Must come before the session is made, since the session is constructed from the finished
    // options.
    if (!yomineko::host::applyFrameAndResources("yomineko-qa", frameSize, resources, argc > 0 ? argv[0] : nullptr,
                                                options))
        return kBadUsage;

    // Lives on the stack, so its destructor runs on every return below, failed runs included.
    yomineko::qa::QaSession session(options);
    if (!session.ok()) {
        std::fprintf(stderr, "yomineko-qa: %s\n", session.error().c_str());
        // A store that cannot be opened is a failed run, not a mistake in the command line.
        return session.storeUnavailable() ? kFailed : kBadUsage;
    }
    if (!session.run(script)) {
        // A script file's name goes before the error, as in "yomineko-qa: taps.txt: ..."; with -e
        // there is no name and no extra colon.
        std::fprintf(stderr, "yomineko-qa: %s%s%s\n", scriptFile.c_str(), scriptFile.empty() ? "" : ": ",
                     session.error().c_str());
        return kFailed;
    }
    return 0;
}
