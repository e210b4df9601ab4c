// yomineko: the game in a desktop window.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "hosts/common/HostOptions.h"
#include "hosts/desktop/DesktopGame.h"

int main(int argc, char** argv) {
    yomineko::DesktopOptions options;
    std::string frameSize = "480x720";
    std::string resources;

    CLI::App cli{"Yomineko, a kanji-reading quiz game, in a desktop window."};
    cli.add_option("--frame-size", frameSize, "Window size in pixels, WxH (a phone's pixel size)")
        ->check([](const std::string& s) {
            return yomineko::host::parseFrameSize(s) ? std::string() : "expected WxH in pixels, e.g. 1080x1920";
        });
    cli.add_option("--data-dir", options.dataDir, "Folder of the progress store (default: the per-user data folder)");
    cli.add_option("--language", options.language, "Language of the game's texts (default: from LC_ALL / LANG)")
        ->check(CLI::IsMember({"ja", "en", "zh"}));
    cli.add_option("--resources", resources, "Resource tree to load (default: the built tree)");
    cli.add_option("--start", options.start, "Start this scene instead of the title")
        ->check(CLI::IsMember({"main", "menu", "quiz"}));
    cli.add_option("--grade", options.grade, "Written as selectedGrade before the start")->check(CLI::Range(1, 6));
    cli.add_option("--drill", options.drill, "Written as selectedDrill before the start")->check(CLI::Range(1, 30));
    cli.add_flag("--stats", options.stats, "Show the frame statistics overlay");
    cli.add_option("--info-base-url", options.infoBaseUrl, "Base address of the information page")
        ->envname("YOMINEKO_INFO_BASE_URL");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }

    auto size = yomineko::host::parseFrameSize(frameSize);
    options.frameWidth = size->width;
    options.frameHeight = size->height;
    options.resourceDir = yomineko::host::findResourceDir(resources, argc > 0 ? argv[0] : nullptr);
    if (options.resourceDir.empty()) {
        std::fprintf(stderr, "yomineko: no resource tree found%s%s\n", resources.empty() ? "" : " at ",
                     resources.c_str());
        return 2;
    }

    yomineko::DesktopGame game(options);
    return game.run();
}
