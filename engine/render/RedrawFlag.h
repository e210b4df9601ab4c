#pragma once

namespace eng {

// Whether the next frame must be drawn. Whatever changes what the screen shows (a node's
// look on stage, the view's mapping, the scene, the content scale) raises it; the director
// lowers it when it draws. Raised at start-up. Main thread only.
class RedrawFlag {
public:
    RedrawFlag() = delete;
    static void raise();
    static void lower();
    static bool isRaised();
};

} // namespace eng
