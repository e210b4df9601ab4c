#pragma once

namespace yomineko::host {

// The part of a window the game is drawn in, in pixels from the window's top-left.
struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle of the given shape (width / height) centred in the window, bars on the
// long side. Scenes lay themselves out for the frame they were built in, so a host that grows
// the window under a running scene (desktop fullscreen) keeps the frame's shape this way and
// the scene stays whole. The shape is held to the portrait range the game is laid out for,
// 3:4 (tablets) to 9:21 (tall phones); a shape that is not finite and positive fills the window.
FrameRect letterbox(int windowWidth, int windowHeight, double shape);

} // namespace yomineko::host
