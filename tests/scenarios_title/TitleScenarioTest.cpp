// The game from launch through the QA driver: the title, the cover overlay over the home
// screen, the way back from the drill menu, grade buttons and stamps, delete-all, the brand
// button's info page, and a whole first play from a fresh store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/common/InfoPage.h"
#include "game/common/Pemko.h"
#include "game/content/DataString.h"
#include "game/content/LocalizedString.h"
#include "game/overlays/ModalLayer.h"
#include "game/overlays/WebView.h"
#include "game/quiz/DetailScene.h"
#include "game/quiz/QuizRules.h"
#include "game/title/InfoAddress.h"
#include "game/title/MainScene.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/NodeBox.h"

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;

// Visible frame size in pixels handed to the QA session. It is also the test parameter of
// GradeButtons, so the same layout checks run on screens of different proportions.
struct Screen {
    int width, height;
};

// Doubles as the gtest parameter name, which may hold only letters, digits and underscores.
// Joining the sizes with an x keeps it valid, as in 640x960.
std::string screenName(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// One run of the game in a session of its own. The constructor plays the opening script, and the
// tests then mix further script lines with reads of the store, the event log and the live node
// tree. The session records events from its start, so a count covers the opening script too unless
// a test notes where it began.
class Stage {
public:
    explicit Stage(const std::string& script, Screen screen = {640, 960}, const std::string& dataDir = "",
                   const std::string& language = "ja", const std::string& infoBase = "") {
        qa::QaOptions options;
        options.frameWidth = screen.width;
        options.frameHeight = screen.height;
        options.dataDir = dataDir;
        options.resourceDir = YK_RESOURCE_DIR;
        options.language = language;
        options.infoBaseUrl = infoBase;
        session = std::make_unique<qa::QaSession>(options);
        // A constructor cannot return a result, so a failed opening script is kept in ok. Tests
        // assert it first and print session->error(), because nodes looked up after a failed start
        // may be null.
        ok = session->run(script);
    }
    // Records a failure with the driver's message but does not stop the test. Callers wrap it in
    // ASSERT_TRUE when later steps depend on it.
    bool run(const std::string& script) {
        const bool done = session->run(script);
        if (!done) ADD_FAILURE() << session->error();
        return done;
    }
    // Passes n on unchanged, so a caller that computes a remainder has to make sure it is above
    // zero first, as FullPlay does with the question's frame counter.
    bool frames(int n) { return run("frames " + std::to_string(n)); }
    bool tapAt(const eng::Vec2& p) { return run("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    int key(const std::string& name) const { return session->key(name); }
    std::vector<qa::Event> events(const std::string& type, const std::string& name = "") const {
        return session->eventsOf(type, name);
    }
    size_t count(const std::string& type, const std::string& name) const { return events(type, name).size(); }
    // Reads the name of the latest scene event rather than the node tree, and gives an empty
    // string before the first one.
    std::string sceneNow() const {
        const auto scenes = events("scene");
        return scenes.empty() ? "" : scenes.back().name;
    }
    // Searches the direct children of the running scene and gives null when another scene runs.
    // The pointer belongs to the scene, so fetch it again after a scene change.
    MainScene* home() const {
        eng::Scene* scene = session->runningScene();
        if (!scene) return nullptr;
        for (eng::Node* c : scene->getChildren())
            if (auto* m = dynamic_cast<MainScene*>(c)) return m;
        return nullptr;
    }
    // The same search as home() for a layer type of the caller's choice. T must derive from a node
    // type so that dynamic_cast can test it.
    template <class T>
    T* quizLayer() const {
        eng::Scene* scene = session->runningScene();
        if (!scene) return nullptr;
        for (eng::Node* c : scene->getChildren())
            if (auto* m = dynamic_cast<T*>(c)) return m;
        return nullptr;
    }

    std::unique_ptr<qa::QaSession> session;
    bool ok = false;
};

using yktest::worldBox;
using yktest::worldCentre;

// The image button of the home screen showing a picture, and the menu that holds it.
eng::ImageMenuItem* homeButton(MainScene* home, const std::string& picture) {
    // Buttons sit two levels down, home screen to menu to item. The first match wins, which suits
    // the grade buttons with their own pictures. Several stamps can share stamp1.png, so tests
    // that need all of them walk the menus themselves.
    for (eng::Node* menu : home->getChildren())
        for (eng::Node* item : menu->getChildren())
            if (auto* b = dynamic_cast<eng::ImageMenuItem*>(item); b && b->getNormalImageName() == picture) return b;
    return nullptr;
}

// Looks at direct children only and returns null when none fits, which the tests also use to prove
// that a dialog is closed.
template <class T>
T* childOfType(eng::Node* parent) {
    for (eng::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

// Lists the progress keys that delete-all must reset. Each grade has 4 keys of its own plus 30
// drills with 1 stamp key and 10 question keys, so 4 + 30 * 11 = 334, and six grades give 2004.
std::vector<std::string> allRecordKeys() {
    std::vector<std::string> keys;
    for (int g = 1; g <= 6; ++g) {
        keys.push_back(eng::format("oldtotal%d", g));
        keys.push_back(eng::format("oldTotalScore%d", g));
        keys.push_back(eng::format("catstatus%d", g));
        keys.push_back(eng::format("grade%d_isclear", g));
        for (int d = 1; d <= 30; ++d) {
            // The two key shapes differ in their separators: question2-7 is the result of a whole
            // drill, question2_7_3_is_clear is one question in it. Changing either format here
            // would make the test look at keys the game does not use.
            keys.push_back(eng::format("question%d-%d", g, d));
            for (int q = 1; q <= 10; ++q) keys.push_back(eng::format("question%d_%d_%d_is_clear", g, d, q));
        }
    }
    return keys;
}

// ---------------------------------------------------------------- launch

TEST(Launch, TitleTwoSecondsThenHomeWithTheCoverForSixSecondsThenMusic) {
    Stage stage("launch\nframes 1");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const auto host = stage.events("host");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0].name, "showInterAd");
    EXPECT_TRUE(host[0].args[0].get<bool>());
    EXPECT_EQ(stage.sceneNow(), "Cover");

    // The title runs 120 steps (2 s); the home screen takes over at the start of the next.
    ASSERT_TRUE(stage.frames(119));
    EXPECT_EQ(stage.sceneNow(), "Cover");
    ASSERT_TRUE(stage.frames(11));
    const auto scenes = stage.events("scene");
    ASSERT_EQ(scenes.size(), 2u) << "no fade between title and home";
    EXPECT_EQ(scenes[1].name, "MainScene");
    EXPECT_EQ(scenes[1].frame - scenes[0].frame, 121u);
    EXPECT_EQ(stage.count("log", "START"), 1u);

    MainScene* home = stage.home();
    ASSERT_NE(home, nullptr);
    eng::Node* cover = home->getChildByTag(1000);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getLocalZOrder(), 1000);
    EXPECT_EQ(stage.key("not568"), 1);

    // Every tap is swallowed while the cover is up.
    for (const char* picture : {"menu1.png", "menu5.png", "icon-orvik.png", "icon-reset.png"}) {
        ASSERT_TRUE(stage.tapAt(worldCentre(homeButton(home, picture)))) << picture;
    }
    // A grade tap needs time to change the scene, so looking at once would prove nothing. The same
    // 40 frames are enough to reach MenuScene at the end of this test.
    ASSERT_TRUE(stage.frames(40));
    EXPECT_EQ(stage.sceneNow(), "MainScene");
    EXPECT_EQ(stage.key("selectedGrade"), 0);
    EXPECT_TRUE(stage.events("web").empty());
    EXPECT_EQ(childOfType<ModalLayer>(home), nullptr);
    // rfind with position 0 matches only at the start, so this is a prefix test. A press of the
    // brand button logs a line beginning with "la:".
    for (const auto& e : stage.events("log")) EXPECT_NE(e.name.rfind("la:", 0), 0u);
    EXPECT_TRUE(stage.events("music").empty());

    // Six seconds after the home screen came: cover gone, music on.
    const unsigned long homeFrame = scenes[1].frame;
    // Runs to two frames past the six-second mark, whatever the taps above used up. If the session
    // stands 50 frames after homeFrame, this is 360 - 50 + 2 = 312. The frame numbers are
    // unsigned, so the mark must still lie ahead when the difference is taken.
    ASSERT_TRUE(stage.frames(static_cast<int>(homeFrame + 360 - stage.session->frame()) + 2));
    EXPECT_EQ(home->getChildByTag(1000), nullptr);
    const auto music = stage.events("music");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0].name, "bgm_1.mp3");
    EXPECT_EQ(music[0].args, nlohmann::json::array({true}));
    EXPECT_NEAR(static_cast<double>(music[0].frame - homeFrame), 360.0, 1.0);
    EXPECT_EQ(music[1].name, "volume");
    EXPECT_NEAR(music[1].args[0].get<double>(), 1.0, 1e-6);

    // Now the buttons answer.
    ASSERT_TRUE(stage.run("tap-picture menu1.png\nframes 40"));
    EXPECT_EQ(stage.key("selectedGrade"), 1);
    EXPECT_EQ(stage.sceneNow(), "MenuScene");
}

TEST(BackFromMenu, NoCoverNoMusicAndTheMarkerConsumed) {
    // A whereFrom of 2 is the marker the drill menu leaves behind. 420 frames are seven seconds,
    // one more than the cover's six, so music that was merely delayed would show up here.
    Stage stage("set whereFrom 2\nstart main\nframes 420");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    EXPECT_EQ(stage.home()->getChildByTag(1000), nullptr);
    EXPECT_EQ(stage.count("log", "fromMenu"), 1u);
    EXPECT_EQ(stage.key("whereFrom"), 1);
    EXPECT_TRUE(stage.events("music").empty());
    // The way back asks the host for showAd with false and nothing else, where a launch begins
    // with showInterAd and true.
    const auto host = stage.events("host");
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0].name, "showAd");
    EXPECT_FALSE(host[0].args[0].get<bool>());
}

TEST(BackFromMenu, ClosingTheAppOnTheDrillMenuSkipsTheCoverOnceAtTheNextLaunch) {
    // Three launches share this store folder. The process id in its name keeps tests running in
    // parallel apart, and clearing it first removes what an earlier process with the same id left.
    const fs::path dir = fs::temp_directory_path() / ("yk-title-relaunch-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // 8.2 seconds cover the two of the title and the six of the cover with a little to spare,
        // so the tap reaches the button. The block ends the session before the next one opens the
        // same store.
        Stage first("launch\nwait 8.2\ntap-picture menu1.png\nwait 1", {640, 960}, dir.string());
        ASSERT_TRUE(first.ok) << first.session->error();
        EXPECT_EQ(first.sceneNow(), "MenuScene");
        EXPECT_EQ(first.key("whereFrom"), 2);
    }
    {
        Stage second("launch\nwait 2.2", {640, 960}, dir.string());
        ASSERT_TRUE(second.ok) << second.session->error();
        ASSERT_NE(second.home(), nullptr);
        EXPECT_EQ(second.home()->getChildByTag(1000), nullptr);
        // The second launch turns the marker from 2 to 1 in the store, which is why the third
        // launch shows the cover again.
        EXPECT_EQ(second.key("whereFrom"), 1);
        ASSERT_TRUE(second.run("wait 7"));
        EXPECT_TRUE(second.events("music").empty());
    }
    {
        Stage third("launch\nwait 2.2", {640, 960}, dir.string());
        ASSERT_TRUE(third.ok) << third.session->error();
        ASSERT_NE(third.home(), nullptr);
        EXPECT_NE(third.home()->getChildByTag(1000), nullptr) << "the cover is back";
    }
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- grade buttons

class GradeButtons : public ::testing::TestWithParam<Screen> {};

TEST_P(GradeButtons, PlacedAndScaledThroughPemkoWithStampsOnClearedGrades) {
    // Grade 2 stands in the upper row and grade 6 in the lower one, so the stamp checks cover both
    // rows. The marker keeps the cover away.
    Stage stage("set whereFrom 2\nset grade2_isclear 1\nset grade6_isclear 1\nstart main\nframes 2", GetParam());
    ASSERT_TRUE(stage.ok) << stage.session->error();
    MainScene* home = stage.home();
    ASSERT_NE(home, nullptr);
    const eng::Vec2 o = eng::Director::getInstance().getVisibleOrigin();
    const eng::Size v = eng::Director::getInstance().getVisibleSize();
    // Three columns share 95% of the width, leaving 2.5% on each side. For a visible width of 320
    // a cell is 101.33 wide and the left margin is 8.
    const float cell = v.width * 0.95f / 3;
    eng::ImageMenuItem* first = homeButton(home, "menu1.png");
    ASSERT_NE(first, nullptr);
    // The scale is worked out from the first button alone and then expected of all six.
    const float s = Pemko::ScaleMeasure(eng::Size(cell, cell), first->getContentSize()).width;

    for (int g = 1; g <= 6; ++g) {
        const int i = g - 1;
        eng::ImageMenuItem* button = homeButton(home, eng::format("menu%d.png", g));
        ASSERT_NE(button, nullptr) << g;
        EXPECT_EQ(button->getTag(), g);
        EXPECT_EQ(button->getParent()->getTag(), g);
        EXPECT_EQ(button->getParent()->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(button->getScale(), s);
        const float w = button->getContentSize().width * s, h = button->getContentSize().height * s;
        // The index splits into column i % 3 and row i / 3. Grade 5 has i = 4, so it stands in
        // column 1 of row 1: one cell to the right and one row down. Rows are a scaled button
        // height apart, not a cell.
        EXPECT_NEAR(button->getPositionX(), o.x + v.width * 0.025f + w / 2 + (i % 3) * cell, 0.01) << g;
        EXPECT_NEAR(button->getPositionY(), o.y + v.height * 0.25f - (i / 3) * h, 0.01) << g;
    }

    // A cleared grade's stamp lies on its own button, drawn over it, and leaves the label
    // ("N年生", the middle 62 of the plate's 110 points) uncovered, so the digit stays readable.
    std::vector<int> stamped;
    for (eng::Node* menu : home->getChildren())
        for (eng::Node* item : menu->getChildren())
            if (auto* b = dynamic_cast<eng::ImageMenuItem*>(item); b && b->getNormalImageName() == "stamp1.png") {
                stamped.push_back(b->getTag());
                eng::ImageMenuItem* button = homeButton(home, eng::format("menu%d.png", b->getTag()));
                const eng::Rect stamp = worldBox(b), plate = worldBox(button);
                // Half the label's width at the plate's drawn size. On a plate 110 wide it is 31,
                // so a stamp has to start at least 31 right of the middle and fit in the remaining
                // 24, while still being wider than 16.5.
                const float labelHalf = plate.size.width * 62.f / 110.f / 2;
                EXPECT_GE(stamp.getMinX(), plate.getMidX() + labelHalf) << "clear of the label, grade " << b->getTag();
                EXPECT_LE(stamp.getMaxX(), plate.getMaxX() + 0.01f) << "on its own button, grade " << b->getTag();
                EXPECT_GE(stamp.getMinY(), plate.getMinY() - 0.01f);
                EXPECT_LE(stamp.getMaxY(), plate.getMaxY() + 0.01f);
                EXPECT_GT(stamp.size.width, plate.size.width * 0.15f) << "still a stamp one can see";
                EXPECT_EQ(menu->getTag(), b->getTag());
            }
    // Comparing the whole list also rules out a second stamp on a grade and a stamp on one not
    // cleared. It expects the lower grade's stamp to come first among the children.
    EXPECT_EQ(stamped, (std::vector<int>{2, 6}));
}

INSTANTIATE_TEST_SUITE_P(Screens, GradeButtons,
                         ::testing::Values(Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340}, Screen{1536, 2048}),
                         [](const auto& info) { return screenName(info.param); });

// Where to tap and which grade must open. The name becomes the gtest case name, so it holds
// letters and digits only.
struct GradeTap {
    const char* name;
    int grade;
    bool onStamp;   // else on the button's lower edge, below any stamp
};

class OpenGrade : public ::testing::TestWithParam<GradeTap> {};

TEST_P(OpenGrade, TheStampAndTheButtonBothOpenTheGrade) {
    Stage stage("set whereFrom 2\nset grade3_isclear 1\nstart main\nframes 2");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    MainScene* home = stage.home();
    const int g = GetParam().grade;
    eng::ImageMenuItem* button = homeButton(home, eng::format("menu%d.png", g));
    eng::Vec2 at = worldCentre(button);
    if (GetParam().onStamp) {
        // Only grade 3 is cleared in this store, so a single stamp exists and keeping the last
        // match is enough.
        eng::ImageMenuItem* stamp = nullptr;
        for (eng::Node* menu : home->getChildren())
            for (eng::Node* item : menu->getChildren())
                if (auto* b = dynamic_cast<eng::ImageMenuItem*>(item); b && b->getNormalImageName() == "stamp1.png") stamp = b;
        ASSERT_NE(stamp, nullptr);
        at = worldCentre(stamp);
    } else {
        // The edge is half the drawn height from the centre. Going down 0.45 of it stays just
        // inside: on a button 100 high the tap lands 45 below the centre, 5 above the edge.
        at.y -= button->getContentSize().height * button->getScale() * 0.45f;
    }
    ASSERT_TRUE(stage.tapAt(at));
    // The grade is stored with the tap itself, before the scene changes. Counts of exactly one
    // show that stamp and button, which overlap, do not both answer a single tap.
    EXPECT_EQ(stage.key("selectedGrade"), g);
    EXPECT_EQ(stage.count("log", eng::format("Tag,%d", g)), 1u);
    EXPECT_EQ(stage.count("sound", "Cat_Meow.mp3"), 1u);
    ASSERT_TRUE(stage.frames(40));
    EXPECT_EQ(stage.sceneNow(), "MenuScene");
}

INSTANTIATE_TEST_SUITE_P(Taps, OpenGrade,
                         ::testing::Values(GradeTap{"stampOfGrade3", 3, true}, GradeTap{"buttonOfGrade3", 3, false},
                                           GradeTap{"buttonOfGrade5", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- delete all

std::string progressPresets() {
    // Fills a store in which all grades have progress, sampled at the first and last drill. The
    // settings on this line are nonzero too, so that a delete-all reaching too far would show.
    std::string s = "set whereFrom 2\nset guide 1\nset selectedGrade 4\nset selectedDrill 7\nset back 1\n";
    for (int g = 1; g <= 6; ++g) {
        s += eng::format("set oldtotal%d 3\nset oldTotalScore%d 21\nset catstatus%d 2\nset grade%d_isclear 1\n", g, g, g, g);
        s += eng::format("set question%d-1 3\nset question%d-30 2\nset question%d_1_1_is_clear 1\n", g, g, g);
        s += eng::format("set question%d_30_10_is_clear 1\n", g);
    }
    return s;
}

struct DeleteCase {
    const char* name;
    const char* language;
    int button;          // tag in the dialog's menu: 100 Yes, 105 No
    const char* message;
};

class DeleteAll : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteAll, YesErasesEveryGradeAndNoKeepsEverything) {
    const auto& c = GetParam();
    Stage stage(progressPresets() + "start main\nframes 2", {640, 960}, "", c.language);
    ASSERT_TRUE(stage.ok) << stage.session->error();
    // The strings table stays loaded for the whole process, so an earlier case may have fixed
    // another language. A missing value counts as not Japanese. An English case run after a
    // Japanese one is skipped, since its message could not match.
    const char* lang = LocalizedString("language", nullptr);
    if ((lang && std::string(lang).find("ja") != std::string::npos) != (std::string(c.language) == "ja"))
        GTEST_SKIP() << "this process's strings table is another language; run each case alone (as ctest does)";
    ASSERT_TRUE(stage.run("tap-picture icon-reset.png"));
    MainScene* home = stage.home();
    ModalLayer* dialog = childOfType<ModalLayer>(home);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 1000);
    bool messageShown = false;
    // Walks the whole dialog with a stack, because its label and menu may lie at any depth. The
    // tag is looked up only within menus, so an equal tag on another kind of node is not taken for
    // the button.
    std::vector<eng::Node*> stack = {dialog};
    eng::Node* button = nullptr;
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        if (auto* l = dynamic_cast<eng::Label*>(n); l && l->getString() == c.message) messageShown = true;
        if (dynamic_cast<eng::Menu*>(n) && n->getChildByTag(c.button)) button = n->getChildByTag(c.button);
        for (eng::Node* ch : n->getChildren()) stack.push_back(ch);
    }
    EXPECT_TRUE(messageShown) << c.message;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(stage.tapAt(worldCentre(button)));
    ASSERT_TRUE(stage.frames(2));

    const bool yes = c.button == 100;
    const auto store = stage.session->store();
    // The list also holds keys the presets never set, such as question3_15_4_is_clear. A zero
    // alone might just mean that nothing was stored, so after Yes each key must be present as
    // well.
    for (const auto& key : allRecordKeys()) {
        if (yes) {
            EXPECT_TRUE(store.contains(key)) << key << " written";
            EXPECT_EQ(stage.key(key), 0) << key;
        }
    }
    if (!yes) {
        EXPECT_EQ(stage.key("question3-1"), 3);
        EXPECT_EQ(stage.key("catstatus6"), 2);
        EXPECT_EQ(stage.key("question5_30_10_is_clear"), 1);
    }
    // These hold after either answer. whereFrom is 1 and not the preset 2 because the home screen
    // used up the marker when it opened, not because of the deletion.
    EXPECT_EQ(stage.key("guide"), 1);
    EXPECT_EQ(stage.key("whereFrom"), 1);
    EXPECT_EQ(stage.key("selectedGrade"), 4);
    EXPECT_EQ(stage.key("selectedDrill"), 7);
    EXPECT_EQ(stage.key("back"), 1);

    // Counts on the same home screen, without reopening it, so stamps must go from the live nodes
    // and not just from the store. All six grades were preset as cleared, hence six stamps after
    // No.
    int stamps = 0, buttons = 0;
    for (eng::Node* menu : home->getChildren())
        for (eng::Node* item : menu->getChildren())
            if (auto* b = dynamic_cast<eng::ImageMenuItem*>(item)) {
                stamps += b->getNormalImageName() == "stamp1.png";
                buttons += b->getNormalImageName().rfind("menu", 0) == 0;
            }
    EXPECT_EQ(stamps, yes ? 0 : 6) << "stamps go at once after Yes";
    EXPECT_EQ(buttons, 6);
    EXPECT_EQ(childOfType<ModalLayer>(home), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteAll,
                         ::testing::Values(DeleteCase{"yesJapanese", "ja", 100, "記録を消しますか？"},
                                           DeleteCase{"noJapanese", "ja", 105, "記録を消しますか？"},
                                           DeleteCase{"yesEnglish", "en", 100, "Do you want to delete records?"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- brand button

TEST(Brand, OpensTheInfoPageWithTheEncodedAddressOverEverything) {
    Stage stage("set whereFrom 2\nstart main\nframes 2", {640, 960}, "", "ja", "https://info.test");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    // Opening the home screen already made host calls. Remembering their number lets the check
    // below see only those of the button press, in order.
    const size_t hostBefore = stage.events("host").size();
    ASSERT_TRUE(stage.run("tap-picture icon-orvik.png"));
    ASSERT_TRUE(stage.frames(2));

    const char* lang = LocalizedString("language", nullptr);
    EXPECT_EQ(stage.count("log", std::string("la:") + (lang ? lang : "")), 1u);
    std::vector<std::string> calls;
    const auto host = stage.events("host");
    for (size_t i = hostBefore; i < host.size(); ++i) calls.push_back(host[i].name);
    EXPECT_EQ(calls, (std::vector<std::string>{"getAppId", "getAppVersion"}));

    const auto loads = stage.events("web", "load");
    ASSERT_EQ(loads.size(), 1u);
    const std::string url = loads[0].args[0].get<std::string>();
    EXPECT_EQ(url.rfind("https://info.test/app.html?app=", 0), 0u) << url;
    // Cuts off the fixed part up to the question mark. One '&' separates the two values, so a
    // second would mean that a value carried its own unencoded, and a '#' would end the query
    // early.
    const std::string query = url.substr(std::string("https://info.test/app.html?").size());
    EXPECT_EQ(query.find_first_of(" #"), std::string::npos) << url;
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), 1) << url;

    MainScene* home = stage.home();
    WebView* page = childOfType<WebView>(home);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getLocalZOrder(), 1120);
    // This allows another child at the same height of 1120. Being last among the children settles
    // such a tie, since equal orders are drawn in child order.
    for (eng::Node* c : home->getChildren()) EXPECT_LE(c->getLocalZOrder(), 1120);
    EXPECT_EQ(home->getChildren().back(), page) << "drawn over everything";
    // A second press is not possible: the page takes every touch.
    ASSERT_TRUE(stage.run("tap-picture icon-orvik.png"));
    EXPECT_EQ(stage.events("web", "load").size(), 1u);
}

// ---------------------------------------------------------------- a whole first play

TEST(FullPlay, FromAFreshStoreThroughDrillOneAndBackHome) {
    Stage stage("launch\nwait 8.2");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    ASSERT_EQ(stage.sceneNow(), "MainScene");
    // whereFrom is followed through the whole trip: 0 in the fresh store, 2 on the drill menu, 3
    // in the quiz, 2 on return to the menu and 1 back home.
    EXPECT_EQ(stage.key("whereFrom"), 0);
    ASSERT_TRUE(stage.run("tap-picture menu1.png\nwait 1"));
    ASSERT_EQ(stage.sceneNow(), "MenuScene");
    EXPECT_EQ(stage.key("selectedGrade"), 1);
    EXPECT_EQ(stage.key("whereFrom"), 2);

    ASSERT_TRUE(stage.run("tap-picture num1.png\nwait 1"));
    ASSERT_EQ(stage.sceneNow(), "DetailScene");
    EXPECT_EQ(stage.key("selectedDrill"), 1);
    EXPECT_EQ(stage.key("whereFrom"), 3);
    auto* quiz = stage.quizLayer<DetailScene>();
    ASSERT_NE(quiz, nullptr);
    for (int q = 1; q <= 10; ++q) {
        ASSERT_EQ(quiz->getQuestionNo(), q);
        // Taps on kana must wait until the fish are out, taken here as frame 100 of the question.
        // The check skips the wait when the counter is already there, so no zero or negative count
        // is sent.
        if (quiz->getFrameCount() < 100) {
            ASSERT_TRUE(stage.frames(100 - quiz->getFrameCount()));
        }
        // Record numbers do not follow question order: question 1 of drill 1 is record q10 and
        // question 2 is q9. Field 1 of the record is the reading, whose characters are tapped in
        // order.
        const char* value = DataString(eng::format("q%d", quiz::recordNumber(1, q)).c_str(), 1, nullptr);
        ASSERT_NE(value, nullptr);
        for (const auto& c : quiz::eachChar(quiz::recordFields(value)[1])) ASSERT_TRUE(stage.run("tap-text " + c));
        EXPECT_EQ(stage.key(eng::format("question1_1_%d_is_clear", q)), 1);
        if (q == 1) {
            EXPECT_EQ(stage.key("guide"), 1);
        }
        // Gives the game time to move on to the next question. The check of getQuestionNo at the
        // head of the loop fails if it has not.
        ASSERT_TRUE(stage.frames(150));
    }
    ASSERT_TRUE(stage.frames(62 + 60));
    EXPECT_EQ(stage.key("question1-1"), 3);

    ASSERT_TRUE(stage.run("tap-picture btn_close2.png"));
    ASSERT_TRUE(stage.run("wait 1"));
    ASSERT_EQ(stage.sceneNow(), "MenuScene");
    EXPECT_EQ(stage.key("whereFrom"), 2);
    ASSERT_TRUE(stage.run("wait 4"));
    EXPECT_EQ(stage.key("back"), 0) << "the drill menu read the result";
    // Drill 1 is the only one played, so the grade's total equals its result of 3.
    EXPECT_EQ(stage.key("oldTotalScore1"), 3);
    // A JSON copy of the node tree, searched at any depth for pictures by name. A node may have no
    // picture or one that is not a string, so both are tested before reading it.
    nlohmann::json tree = stage.session->tree();
    std::vector<nlohmann::json> stack = {tree};
    int stamps = 0, fish = 0;
    while (!stack.empty()) {
        nlohmann::json n = stack.back();
        stack.pop_back();
        if (n.contains("picture") && n["picture"].is_string()) {
            const std::string p = n["picture"];
            stamps += p == "stamp3.png";
            fish += p == "fish1.png" || p == "fish2.png";
        }
        if (n.contains("children")) for (const auto& ch : n["children"]) stack.push_back(ch);
    }
    EXPECT_GE(stamps, 1) << "drill 1 stamped";
    EXPECT_GE(fish, 1) << "fish on the plate";

    ASSERT_TRUE(stage.run("tap-picture btn_back.png\nwait 1"));
    ASSERT_EQ(stage.sceneNow(), "MainScene");
    EXPECT_EQ(stage.home()->getChildByTag(1000), nullptr);
    EXPECT_EQ(stage.key("whereFrom"), 1);
}


// The cat's eyes move now and then (one chance in 1000 a frame), each time with its sound,
// and the cat keeps the last picture of the run.
TEST(Eyes, MoveNowAndThenAndStayOnTheLastPicture) {
    // At one chance in 1000 a frame, 6000 frames give about six moves. The bounds of 1 and 20
    // leave room for luck while still catching eyes that never move or move far too often.
    Stage stage("set whereFrom 2\nstart main\nframes 6000");
    ASSERT_TRUE(stage.ok) << stage.session->error();
    const auto moves = stage.events("sound", "eyes_movement.mp3");
    EXPECT_GE(moves.size(), 1u);
    EXPECT_LE(moves.size(), 20u);
    for (const auto& e : moves) EXPECT_EQ(e.args, nlohmann::json::array({false, 1, 0, 1}));
    eng::Node* cat = nullptr;
    for (eng::Node* c : stage.home()->getChildren())
        if (c->getPictureName().rfind("nekoanime3_", 0) == 0) cat = c;
    ASSERT_NE(cat, nullptr);
    // A move that began near the end may still be running and show a middle picture. The last
    // picture is therefore checked only when more than 160 frames have passed since the latest
    // sound.
    if (stage.session->frame() - moves.back().frame > 160) {
        EXPECT_EQ(cat->getPictureName(), "nekoanime3_13.png");
    }
}

} // namespace
} // namespace yomineko::test
