#pragma once

#include <memory>
#include <string>

namespace yomineko::web {

struct WebOptions {
    std::string resourceDir = "/res";  // where the page's data package is mounted
    std::string storeDir = "/store";   // IDBFS folder the page loaded from IndexedDB
    bool storePersistent = true;       // false: storage is blocked, the folder is memory only
    std::string language;              // "" = the browser's
    bool qa = false;                   // expose the tree and store dumps to the page
    std::string pictures;              // the picture set the page downloaded: "2x", "4x" or ""
    bool dataFollows = false;          // the page brings the other scenes' data behind the title
};

// Data the page mounts into /res after the game started (see site/loader.js).
enum class LateData { Pictures = 0, Extras = 1, Music = 2 };

// A finger's event as the page reports it (the numbers are the page's, see WebGame.cpp).
enum class FingerPhase { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

// The game in a browser tab: the browser drives the frame loop (requestAnimationFrame, or a
// slower timer while nothing on screen changes), the game advances in fixed 1/60 s steps; touches and the mouse are the one touch; the page
// being hidden is the background event; sound starts at the first tap.
class WebGame {
public:
    // Sets everything up and runs the launch; false (logged) when the game cannot start.
    // One game per page: the frame loop and the page's callbacks reach it through instance().
    static bool start(const WebOptions& options);
    static WebGame* instance();

    // One pass of the browser's frame loop.
    void frame();
    // Frames drawn since the start (passes of the loop on a still screen draw none).
    unsigned long framesDrawn() const;
    // Input came (or the page changed size): a resting loop goes back to the browser's
    // frame callback at once. Resting: nothing drawn for a while, passes on a timer.
    void wakeUp();
    bool isResting() const;
    // From the page's own gesture handlers (touchend, mousedown, keydown).
    void gesture();
    // Milliseconds the last frames took inside the game (steps and drawing, not the
    // browser's compositing): the mean and the longest of up to the last 120.
    void frameCost(double& meanMs, double& longestMs) const;
    // A finger from the page's touch events, at canvas pixels from the canvas's top-left
    // (the mouse's units); id is the page's Touch.identifier.
    void finger(FingerPhase phase, int id, float canvasX, float canvasY);
    // A design point as CSS pixels of the page (x, y from the viewport's top-left).
    void designToPage(float x, float y, float& pageX, float& pageY) const;
    // A late package is mounted. Until the pictures and the extras (the whole face) are
    // here the title holds every touch on the loading cat, so no other scene is built
    // without its pictures; the held touches play once both are here.
    void dataArrived(LateData what);
    bool isHoldingForData() const;
    // Page hidden / shown.
    void pageHidden();
    void pageShown();

    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

private:
    WebGame();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace yomineko::web
