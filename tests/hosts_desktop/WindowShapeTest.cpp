// The desktop window's letterbox and its remembered place.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include "hosts/common/Letterbox.h"
#include "hosts/desktop/WindowPlacement.h"

namespace yomineko {
namespace {

struct ShapeCase {
    int w, h;
    double shape;
    host::FrameRect frame;
};

class Letterbox : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Letterbox, KeepsTheShapeCentred) {
    const ShapeCase& c = GetParam();
    const host::FrameRect r = host::letterbox(c.w, c.h, c.shape);
    EXPECT_EQ(r.x, c.frame.x);
    EXPECT_EQ(r.y, c.frame.y);
    EXPECT_EQ(r.width, c.frame.width);
    EXPECT_EQ(r.height, c.frame.height);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Letterbox,
    ::testing::Values(
        // 480x720 windowed game, fullscreen on a 1920x1080 monitor: bars left and right.
        ShapeCase{1920, 1080, 480.0 / 720.0, {600, 0, 720, 1080}},
        // The same shape on a portrait monitor: bars top and bottom.
        ShapeCase{1080, 1920, 2.0 / 3.0, {0, 150, 1080, 1620}},
        // Shapes wider than a tablet or taller than a tall phone are held to the game's range.
        ShapeCase{1600, 1000, 2.0, {425, 0, 750, 1000}},
        ShapeCase{900, 2400, 0.1, {0, 150, 900, 2100}},
        // No usable shape or window: the window is the frame.
        ShapeCase{800, 600, std::numeric_limits<double>::quiet_NaN(), {0, 0, 800, 600}},
        ShapeCase{0, 600, 0.5, {0, 0, 0, 600}}));

class Placement : public ::testing::Test {
protected:
    // One folder per test process: ctest runs the cases side by side.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("yk-placement-test-" + std::to_string(::getpid()));
    std::string file = (dir / "window.json").string();
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const char* text) { std::ofstream(file) << text; }
};

TEST_F(Placement, SavedPlaceReadsBack) {
    ASSERT_TRUE((WindowPlacement{-40, 120, 600, 900}.save(file)));
    auto p = WindowPlacement::load(file);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, -40);
    EXPECT_EQ(p->y, 120);
    EXPECT_EQ(p->width, 600);
    EXPECT_EQ(p->height, 900);
}

TEST_F(Placement, DamagedOrMissingFileGivesNothing) {
    EXPECT_FALSE(WindowPlacement::load(file));
    for (const char* text : {"", "{", "[1,2,3,4]", R"({"x":0,"y":0,"width":10,"height":900})",
                             R"({"x":0,"y":0,"width":600,"height":1e9})", R"({"x":"a","y":0,"width":600,"height":900})",
                             R"({"x":99999999,"y":0,"width":600,"height":900})"}) {
        write(text);
        EXPECT_FALSE(WindowPlacement::load(file)) << text;
    }
}

TEST_F(Placement, UnwritableFolderFailsWithoutThrowing) {
    EXPECT_FALSE((WindowPlacement{0, 0, 600, 900}.save((dir / "missing" / "window.json").string())));
}

} // namespace
} // namespace yomineko
