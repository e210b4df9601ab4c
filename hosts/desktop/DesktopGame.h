#pragma once

#include <memory>
#include <string>

namespace yomineko {

struct DesktopOptions {
    int frameWidth = 480, frameHeight = 720; // window, pixels
    std::string dataDir;                     // "" = the per-user data directory
    std::string language;                    // "" = from LC_ALL / LANG
    std::string resourceDir;                 // already resolved
    std::string start;                       // "" = the title; main | menu | quiz
    int grade = 0, drill = 0;                // written as selectedGrade / selectedDrill first when > 0
    bool stats = false;
    bool fullscreen = false;                 // start in desktop fullscreen
    bool frameSizeGiven = false;             // the size was asked for: the remembered one is not used
    std::string treeDump;                    // "" = none; else the running scene's tree written here twice a second (tests)
    std::string infoBaseUrl;                 // "" = built in
    // Progress backup without a window: the current child's file written to exportProgress
    // (a folder: the file's own name in it), or importProgress brought in as a new child
    // (over the current child with replaceCurrent); then the program ends.
    std::string exportProgress;
    std::string importProgress;
    bool replaceCurrent = false;
};

// The game in a desktop window: the mouse as touch, sound on, 60 fixed steps a second
// whatever the display rate; minimising is the background event, restoring the foreground.
// F11 and Alt+Enter toggle desktop fullscreen, Escape is the back key; the window's size and
// place are remembered between runs. A frame that would look like the last one is neither
// drawn nor presented: between steps the loop sleeps until the next one is due or an event
// comes, so a still screen costs next to nothing.
class DesktopGame {
public:
    explicit DesktopGame(const DesktopOptions& options);
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // Opens the window and plays until it is closed. Exit status: 0, or 1 when the game
    // cannot start (no display, no resources, or a progress store that is in use by another
    // copy or in a folder it cannot use: said on stderr, and in a message window where a
    // window manager can show it, waited for at most a minute or until SIGTERM / SIGINT;
    // nothing of that store is touched).
    int run();
    // The progress backup of the options (exportProgress / importProgress), said on stdout
    // or, when refused, stderr. Exit status 0, or 1 when it failed and nothing changed.
    int runProgressTransfer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace yomineko
