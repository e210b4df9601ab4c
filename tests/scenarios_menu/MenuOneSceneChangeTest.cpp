// Two buttons of the drill menu tapped within one frame (fast hands, or a monkey): only the
// first one acts, the game goes where it sent it, and only that scene's music plays.
#include <gtest/gtest.h>

#include <string>

#include "MenuFixture.h"

namespace yomineko::test {
namespace {

struct DoubleTap {
    const char* name;
    const char* first;  // "drill" or "back"
    const char* second;
    const char* endsIn;
};

void PrintTo(const DoubleTap& c, std::ostream* os) { *os << c.name; }

class MenuDoubleTap : public ::testing::TestWithParam<DoubleTap> {};

TEST_P(MenuDoubleTap, OnlyTheFirstTapOfTheFrameActs) {
    const DoubleTap& c = GetParam();
    MenuStage stage({{"selectedGrade", 2}});
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_TRUE(stage.at(12.0)); // the buttons work
    auto centre = [&](const std::string& which) {
        const eng::Node* node = which == "drill" ? static_cast<eng::Node*>(stage.itemIn(1005))
                                                 : static_cast<eng::Node*>(stage.button("btn_back.png"));
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2.f, s.height / 2.f));
    };
    const eng::Vec2 a = centre(c.first), b = centre(c.second);
    const size_t musicBefore = stage.session->eventsOf("music").size();
    const size_t scenesBefore = stage.session->eventsOf("scene").size();
    auto phase = [&](const char* what, const eng::Vec2& p) {
        return stage.run(std::string(what) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
    };
    ASSERT_TRUE(phase("down", a) && phase("up", a) && phase("down", b) && phase("up", b));
    ASSERT_TRUE(stage.run("wait 1"));
    EXPECT_EQ(stage.sceneName(), c.endsIn);
    const auto scenes = stage.session->eventsOf("scene");
    ASSERT_EQ(scenes.size(), scenesBefore + 1);
    EXPECT_EQ(scenes.back().name, c.endsIn);
    // The scene that was never shown started no music of its own over the one that is.
    const auto music = stage.session->eventsOf("music");
    for (size_t i = musicBefore; i < music.size(); ++i) {
        if (music[i].name != "volume" && music[i].name != "stopMusic") {
            EXPECT_EQ(std::string(c.endsIn), "DetailScene") << "music " << music[i].name << " for a scene not shown";
        }
    }
    if (std::string(c.endsIn) == "DetailScene") {
        EXPECT_EQ(stage.key("selectedDrill"), 5);
        EXPECT_EQ(stage.key("whereFrom"), 3);
    } else {
        EXPECT_EQ(stage.key("selectedDrill"), 0) << "the drill tap was not acted on";
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, MenuDoubleTap,
                         ::testing::Values(DoubleTap{"drillThenBack", "drill", "back", "DetailScene"},
                                           DoubleTap{"backThenDrill", "back", "drill", "MainScene"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace yomineko::test
