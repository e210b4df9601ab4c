#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"

namespace eng { class Node; class View; }

namespace rendertest {

// A fresh resource root in a temporary folder, engine caches emptied, log captured.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a w x h PNG filled with one colour (or, with `bottom`, a top and a bottom half).
    std::string writePng(const std::string& name, int w, int h, eng::Color4B top, eng::Color4B bottom);
    std::string writePng(const std::string& name, int w, int h, eng::Color4B fill) { return writePng(name, w, h, fill, fill); }
    std::string writeFile(const std::string& name, const std::string& bytes);
    // Draws the tree into an offscreen frame of widthPx x heightPx through a no-border view.
    void drawFrame(eng::Node* root, int widthPx, int heightPx);
    // 0xRRGGBBAA of the last frame; true when within tolerance of every channel.
    unsigned pixel(int x, int y) const;
    static bool near(unsigned rgba, eng::Color4B want, int tolerance = 12);
    bool logged(const std::string& fragment) const;

    std::string root_;
    std::shared_ptr<eng::MemoryLogSink> log_;
    std::unique_ptr<eng::SdlOffscreenSurface> surface_;
};

std::string describe(unsigned rgba);

} // namespace rendertest
