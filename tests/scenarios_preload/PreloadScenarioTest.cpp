// The whole game played through the QA driver, on a 2x and a 4x screen: title, home until the
// cat's eyes move, the delete dialog and the information page, the drill menu feeding the cat
// up to its item window and the grade-complete window, a drill with right answers, a miss, a
// time-out, its result and one more go, back to the menu and home. Every scene listed ahead
// what it went on to load: no file was read in the middle of a scene. And what a scene showed
// is released once it is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/base/StringFormat.h"
#include "engine/core/Director.h"
#include "engine/core/ScenePreloader.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/quiz/DetailScene.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/headless/QaSession.h"

namespace {

using yomineko::DetailScene;
namespace qa = yomineko::qa;

struct Screen {
    int width, height;
};

void PrintTo(const Screen& s, std::ostream* out) { *out << s.width << "x" << s.height; }

// Grade 1 complete, six fish on the plate and the cat one plate short of its last item.
std::string presets() {
    std::string s = "set selectedGrade 1\nset catstatus1 9\nset oldtotal1 6\nset oldTotalScore1 87\nset back 1\n";
    for (int d = 1; d <= 30; ++d) s += eng::format("set question1-%d 3\n", d);
    return s;
}

DetailScene* runningQuiz() {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* quiz = dynamic_cast<DetailScene*>(child)) return quiz;
    return nullptr;
}

bool cachedPicture(const std::string& fileName) {
    for (const std::string& key : eng::TextureCache::getInstance().cachedKeys())
        if (std::filesystem::path(key).filename() == fileName) return true;
    return false;
}

class Preloading : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        qa::QaOptions options;
        options.resourceDir = YK_RESOURCE_DIR;
        options.frameWidth = GetParam().width;
        options.frameHeight = GetParam().height;
        session = std::make_unique<qa::QaSession>(options);
        ASSERT_TRUE(session->ok()) << session->error();
    }
    void run(const std::string& script) { ASSERT_TRUE(session->run(script)) << session->error(); }
    std::string scene() const { return yomineko::host::sceneName(session->runningScene()); }
    bool soundPlayed(const std::string& name) const { return !session->eventsOf("sound", name).empty(); }

    // One question: right answers tap the reading's kana in order, a miss one that is not
    // in it, a time-out nothing; then until the next question (or the result) comes.
    void answer(int q, char how) {
        DetailScene* quiz = runningQuiz();
        ASSERT_NE(quiz, nullptr);
        ASSERT_EQ(quiz->getQuestionNo(), q);
        if (quiz->getFrameCount() < 100) run(eng::format("frames %d", 100 - quiz->getFrameCount()));
        const auto reading = quiz->getReading();
        if (how == 'r') {
            for (const std::string& kana : reading) run("tap-text " + kana);
        } else if (how == 'm') {
            const auto& choices = quiz->getChoices();
            auto wrong = std::find_if(choices.begin(), choices.end(), [&](const std::string& c) {
                return std::find(reading.begin(), reading.end(), c) == reading.end();
            });
            ASSERT_NE(wrong, choices.end());
            run("tap-text " + *wrong);
        }
        for (int i = 0; i < 30 && quiz->getQuestionNo() == q && !soundPlayed("achieve-score_announcement.mp3"); ++i)
            run("wait 0.5");
    }

    std::unique_ptr<qa::QaSession> session;
};

TEST_P(Preloading, AWholePlayReadsNoFileInTheMiddleOfAScene) {
    run(presets());
    run("launch\nwait 9");
    for (int i = 0; i < 600 && !soundPlayed("eyes_movement.mp3"); ++i) run("wait 0.5");
    ASSERT_TRUE(soundPlayed("eyes_movement.mp3")) << "the cat's eyes never moved";
    run("wait 3");
    // The delete dialog and the information page, opened and closed.
    run("tap-picture icon-reset.png\nwait 0.5\ntap-picture util/btn_modalclose.png\nwait 0.5");
    run("tap-picture icon-orvik.png\nwait 0.5\ntap-picture util/btn_close.png\nwait 0.5");

    // The drill menu: the plate fills, the cat eats, the item window, the grade-complete window.
    run("tap-picture menu1.png\nwait 14\ntap 160 240\nwait 1");
    ASSERT_EQ(scene(), "MenuScene");
    ASSERT_EQ(session->key("catstatus1"), 10);
    run("tap-picture icon-reset.png\nwait 0.5\ntap-picture util/btn_modalclose.png\nwait 0.5");

    run("tap-picture stamp3.png\nwait 1");
    ASSERT_EQ(scene(), "DetailScene");
    const char plan[] = "rmtrrrrrrr"; // right, miss, time-out, ...
    for (int q = 1; q <= 10; ++q) {
        answer(q, plan[q - 1]);
        if (HasFatalFailure()) return;
    }
    // One more go starts from the first question not yet cleared.
    run("wait 3\ntap-picture btn_onemore.png\nwait 1");
    ASSERT_NE(runningQuiz(), nullptr);
    answer(runningQuiz()->getQuestionNo(), 'r');
    run("tap-picture btn_back.png\nwait 1.5\ntap-picture btn_back.png\nwait 2");
    ASSERT_EQ(scene(), "MainScene");

    const auto& late = eng::Director::getInstance().getPreloader()->getLateLoads();
    std::string list;
    for (const std::string& l : late) list += "\n  " + l;
    EXPECT_TRUE(late.empty()) << "read in the middle of a scene, not listed ahead:" << list;

    // Home again: the quiz's sheets and the drill menu's pictures are gone with their scenes.
    EXPECT_FALSE(cachedPicture("Untitled-0001-default.png"));
    EXPECT_FALSE(cachedPicture("Untitled 2-0001-default.png"));
    EXPECT_FALSE(eng::SpriteFrameCache::getInstance().hasFrame("nekoanime1_00.png"));
    EXPECT_FALSE(cachedPicture("back1.png"));
    EXPECT_FALSE(cachedPicture("back2.png"));
    EXPECT_TRUE(cachedPicture("top.png"));
}

// The title loads the home screen's pictures while it stands: every picture the home shows
// at once is on the renderer before the home's first frame, which then uploads nothing.
TEST_P(Preloading, TheHomeAfterTheTitleFindsItsPicturesOnTheRenderer) {
    run("launch");
    eng::Director& director = eng::Director::getInstance();
    ASSERT_NE(director.getRenderSurface(), nullptr);
    SDL_Renderer* renderer = director.getRenderSurface()->getSDLRenderer();
    for (int i = 0; i < 600 && scene() != "MainScene"; ++i) {
        director.drawFrame();
        run("frames 1");
    }
    ASSERT_EQ(scene(), "MainScene");
    std::vector<std::string> missing;
    size_t sprites = 0;
    const std::function<void(eng::Node*)> look = [&](eng::Node* n) {
        if (!n->isVisible()) return;
        if (auto* sprite = dynamic_cast<eng::Sprite*>(n); sprite && sprite->getSpriteFrame() &&
                                                          sprite->getSpriteFrame()->getTexture()) {
            ++sprites;
            if (!sprite->getSpriteFrame()->getTexture()->hasCopyFor(renderer)) missing.push_back(sprite->getPictureName());
        }
        for (eng::Node* c : n->getChildren()) look(c);
    };
    look(session->runningScene());
    EXPECT_GT(sprites, 8u);
    std::string list;
    for (const std::string& m : missing) list += " " + m;
    EXPECT_TRUE(missing.empty()) << "uploaded in the home's first frame:" << list;
}

INSTANTIATE_TEST_SUITE_P(Screens, Preloading, ::testing::Values(Screen{640, 960}, Screen{1080, 1920}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
