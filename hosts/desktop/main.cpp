// yomineko: the game in a desktop window.
#include <CLI/CLI.hpp>

#include "hosts/common/CommandLine.h"
#include "hosts/desktop/DesktopGame.h"

// Returns 2 for a bad command line or a refused frame size or resource tree, otherwise what the
// game returns. The options are bound to variables here, so these hold the user's values only
// after parse().
int main(int argc, char** argv) {
    yomineko::DesktopOptions options;
    std::string frameSize = "480x720";
    std::string resources;

    CLI::App cli{"Yomineko, a kanji-reading quiz game, in a desktop window."};
    // Kept because frameSize alone cannot tell a typed 480x720 from the preset one; count() can.
    CLI::Option* frameSizeOption = yomineko::host::addFrameSizeOption(
        cli, frameSize, "Window size in pixels, WxH (a phone's pixel size; default: as last time, or 480x720)");
    cli.add_option("--data-dir", options.dataDir, "Folder of the progress store (default: the per-user data folder)");
    yomineko::host::addLanguageOption(cli, options.language,
                                      "Language of the game's texts (default: from LC_ALL / LANG)");
    cli.add_option("--resources", resources, "Resource tree to load (default: the built tree)");
    cli.add_option("--start", options.start, "Start this scene instead of the title")
        ->check(CLI::IsMember({"main", "menu", "quiz"}));
    cli.add_option("--grade", options.grade, "Written as selectedGrade before the start")->check(CLI::Range(1, 6));
    cli.add_option("--drill", options.drill, "Written as selectedDrill before the start")->check(CLI::Range(1, 30));
    cli.add_flag("--stats", options.stats, "Show the frame statistics overlay");
    // An empty group hides the option from the help text; it is still parsed.
    cli.add_option("--tree-dump", options.treeDump, "Write the running scene's node tree as JSON to this file, twice a second (for tests)")
        ->group("");
    cli.add_flag("--fullscreen", options.fullscreen, "Start in fullscreen (F11 or Alt+Enter toggles it)");
    // The environment variable counts only when the option is not on the command line.
    cli.add_option("--info-base-url", options.infoBaseUrl, "Base address of the information page")
        ->envname("YOMINEKO_INFO_BASE_URL");
    cli.add_option("--export-progress", options.exportProgress,
                   "Write the current child's progress file here (a folder: its own name in it), then end");
    auto* importOption = cli.add_option("--import-progress", options.importProgress,
                                        "Bring in a progress file as a new child, then end");
    // needs() makes this flag without --import-progress a parse error.
    cli.add_flag("--replace-current", options.replaceCurrent,
                 "With --import-progress: the file's progress replaces the current child's")
        ->needs(importOption);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error. Asking for help gives 0; CLI11's various error
        // codes are folded into 2.
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }

    options.frameSizeGiven = frameSizeOption->count() > 0;
    if (!yomineko::host::applyFrameAndResources("yomineko", frameSize, resources, argc > 0 ? argv[0] : nullptr,
                                                options))
        return 2;

    yomineko::DesktopGame game(options);
    // A transfer takes the place of the game: with either path given, run() is not reached.
    if (!options.exportProgress.empty() || !options.importProgress.empty()) return game.runProgressTransfer();
    return game.run();
}
