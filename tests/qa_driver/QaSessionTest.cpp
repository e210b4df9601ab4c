// The QA session on a probe scene of its own: store commands, taps by point, text and
// picture, touch phases, background, the tree, store and event dumps, screenshots and
// determinism.

#include "hosts/headless/QaSession.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "engine/Engine.h"
#include "game/app/NativeLauncher.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace yomineko::test {
namespace {

constexpr const char* kButtonPicture = "probe_button.png";
constexpr int kButtonPixelsW = 80, kButtonPixelsH = 40; // 40 x 20 points at content scale 2

// What the probe heard, in order ("tap:ねこ", "began:10,20", ...).
std::vector<std::string> g_heard;
// Updates the layer has had since the current ProbeSession was made. The time tests use it to see
// whether the game itself moved on, apart from the session's frame count.
int g_updates = 0;

// Rounded to whole points, so a small float error on the way from design points to the touch
// location does not change the text: 29.9998 gives 30.
std::string pointText(const eng::Vec2& p) {
    return std::to_string(static_cast<int>(std::lround(p.x))) + "," + std::to_string(static_cast<int>(std::lround(p.y)));
}

// Probe screen (design points):
//   (100, 100) label button "ねこ" (logs, plays a sound, asks the host for an ad)
//   (100, 100) a second "ねこ" button under it (lower z): never reached by tap-text
//   (250, 100) an invisible "いぬ" button, and one inside a hidden menu
//   (200, 300) picture button probe_button.png
//   (160, 400) a plain label "とり", not a button
//   a touch listener on the layer hears what no button takes.
class ProbeLayer : public eng::Layer {
public:
    // init() can fail, so it is kept out of the constructor. On failure release() drops the new
    // object; on success autorelease() hands it over, and it lives on because addChild takes it.
    static ProbeLayer* create() {
        auto* layer = new ProbeLayer();
        if (!layer->init()) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    static eng::Scene* createScene() {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(create());
        return scene;
    }

    void update(float) override {
        ++g_updates;
        // A random number at each tenth update puts the effect of the seed into the event log,
        // where the runs of runOnce can be compared.
        if (g_updates % 10 == 0) eng::log("random %d", eng::Random::rand() % 1000);
    }

protected:
    bool init() override {
        if (!eng::Layer::init()) return false;
        // Each button gets its own word for g_heard, so that two buttons with one text can be told
        // apart. heard is captured by value because the callback runs long after init() has
        // returned.
        auto labelButton = [](const std::string& text, const std::string& heard) {
            auto* label = eng::Label::createWithSystemFont(text, "Droid Sans", 20);
            return eng::LabelMenuItem::create(label, [heard](eng::MenuItem*) {
                // HostSoundLogAndSceneInOrder expects the log line, the sound and the host call in
                // this order.
                g_heard.push_back(heard);
                eng::log("tapped %s", heard.c_str());
                eng::AudioEngine::getInstance().playEffect("pop.mp3");
                NativeLauncher::showAd(true);
            });
        };
        auto* top = labelButton("ねこ", "tap:top");
        top->setPosition(100, 100);
        auto* below = labelButton("ねこ", "tap:below");
        below->setPosition(100, 100);
        auto* hidden = labelButton("いぬ", "tap:hidden");
        hidden->setPosition(250, 100);
        // Hidden by its own flag. The button in hiddenMenu below is visible itself and hidden by
        // its parent, so a search has to look at the ancestors too.
        hidden->setVisible(false);
        auto* picture = eng::ImageMenuItem::create(kButtonPicture, kButtonPicture,
                                                   [](eng::MenuItem*) { g_heard.push_back("tap:picture"); });
        picture->setPosition(200, 300);

        // Menus at (0, 0) let the items' positions stand as design points. The z orders 1 and 2
        // put top over below at the same spot.
        auto* lower = eng::Menu::create(below);
        lower->setPosition(0, 0);
        addChild(lower, 1);
        auto* upper = eng::Menu::create(top, hidden, picture);
        upper->setPosition(0, 0);
        addChild(upper, 2);
        auto* hiddenMenu = eng::Menu::create(labelButton("いぬ", "tap:hidden menu"));
        hiddenMenu->setPosition(0, 0);
        hiddenMenu->getChildren().front()->setPosition(250, 100);
        hiddenMenu->setVisible(false);
        addChild(hiddenMenu, 3);

        auto* plain = eng::Label::createWithSystemFont("とり", "Droid Sans", 20);
        plain->setPosition(160, 400);
        // Tag 77 is how LabelsPicturesAndWorldBounds finds this label; the z of 4 is checked there
        // too.
        addChild(plain, 4, 77);

        auto* listener = eng::TouchListener::create();
        listener->onTouchBegan = [](eng::Touch* t) {
            g_heard.push_back("began:" + pointText(t->getLocation()));
            // Claiming the touch is what makes the moved and ended callbacks follow.
            return true;
        };
        listener->onTouchMoved = [](eng::Touch* t) { g_heard.push_back("moved:" + pointText(t->getLocation())); };
        listener->onTouchEnded = [](eng::Touch* t) { g_heard.push_back("ended:" + pointText(t->getLocation())); };
        eng::Director::getInstance().getTouchDispatcher()->addListenerWithSceneGraphPriority(listener, this);
        // Without this update() is not called, g_updates stays at 0 and no random lines are
        // logged.
        scheduleUpdate();
        return true;
    }
};

// A resource tree with the probe's one picture, made once per test program.
const std::string& probeResources() {
    // A static local runs the lambda at the first call and keeps the path for the rest of the
    // program.
    static const std::string dir = [] {
        fs::path root = fs::temp_directory_path() / ("yk-qa-probe-" + std::to_string(::getpid()));
        fs::create_directories(root);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kButtonPixelsW, kButtonPixelsH, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
        IMG_SavePNG(s, (root / kButtonPicture).c_str());
        SDL_FreeSurface(s);
        return root.string();
    }();
    return dir;
}

// Construction and start() are separate so that a test can run store commands before a scene
// exists. The constructor clears what the previous probe left in the globals, so one probe is
// meant to be in use at a time.
struct ProbeSession {
    explicit ProbeSession(qa::QaOptions options = {}) {
        g_heard.clear();
        g_updates = 0;
        // A folder set by the caller is kept; the probe's own tree fills in when none is given.
        if (options.resourceDir.empty()) options.resourceDir = probeResources();
        session = std::make_unique<qa::QaSession>(options);
    }
    bool start() { return session->ok() && session->startScene([] { return ProbeLayer::createScene(); }); }
    std::unique_ptr<qa::QaSession> session;
};

// Makes the top folder alone: a name with a folder in it, such as shots/640x960.png, leaves that
// folder to whoever writes the file.
fs::path scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("yk-qa-out-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

// The probe's resource tree and the written dumps go when the program's tests are done.
struct TempFoldersCleanup : ::testing::Environment {
    void TearDown() override {
        std::error_code ec;
        // These prefixes repeat the ones in probeResources() and scratch(); a folder renamed there
        // and not here would stay behind.
        for (const char* prefix : {"yk-qa-probe-", "yk-qa-out-"})
            fs::remove_all(fs::temp_directory_path() / (prefix + std::to_string(::getpid())), ec);
    }
};
const ::testing::Environment* const kTempFoldersCleanup = ::testing::AddGlobalTestEnvironment(new TempFoldersCleanup);

// ---------------------------------------------------------------- store commands

TEST(QaStore, SetThenExpectBeforeAndAfterTheLaunch) {
    ProbeSession p;
    // No scene is running yet, and store commands need none. A key that was not written reads as
    // 0.
    ASSERT_TRUE(p.session->run("set selectedGrade 4\nexpect-key selectedGrade 4\nexpect-key never 0"))
        << p.session->error();
    ASSERT_TRUE(p.start());
    EXPECT_TRUE(p.session->run("set back -7; frames 1; expect-key back -7")) << p.session->error();
    EXPECT_EQ(p.session->key("selectedGrade"), 4);
}

TEST(QaStore, AFailedExpectationNamesItsLineAndTheValueHeld) {
    ProbeSession p;
    EXPECT_FALSE(p.session->run("set a 5\n\nexpect-key a 6\nset b 1"));
    EXPECT_EQ(p.session->error().rfind("line 3: expect-key a 6", 0), 0u) << p.session->error();
    EXPECT_NE(p.session->error().find("holds 5"), std::string::npos) << p.session->error();
    EXPECT_EQ(p.session->key("b"), 0) << "nothing runs after the failing line";
}

TEST(QaStore, AMalformedScriptRunsNothing) {
    ProbeSession p;
    EXPECT_FALSE(p.session->run("set a 1\nfly away"));
    EXPECT_EQ(p.session->error().rfind("line 2:", 0), 0u) << p.session->error();
    EXPECT_EQ(p.session->key("a"), 0);
}

TEST(QaStore, DumpIsOneObjectOfEveryKey) {
    ProbeSession p;
    const fs::path file = scratch("store.json");
    ASSERT_TRUE(p.session->run("set b 2; set a -1; store " + file.string())) << p.session->error();
    // json objects compare by key, so it makes no difference that b was set before a.
    EXPECT_EQ(p.session->store(), json({{"a", -1}, {"b", 2}}));
    std::ifstream in(file);
    EXPECT_EQ(json::parse(in), json({{"a", -1}, {"b", 2}}));
}

TEST(QaStore, AGivenDataFolderKeepsTheStore) {
    const fs::path dir = scratch("kept-store");
    // Keys left by an earlier run with the same process id would otherwise be read back as well.
    fs::remove_all(dir);
    {
        // The block ends the first session, so the second one has to read the key back from the
        // folder.
        qa::QaOptions o;
        o.dataDir = dir.string();
        ProbeSession p(o);
        ASSERT_TRUE(p.session->run("set guide 1")) << p.session->error();
    }
    qa::QaOptions o;
    o.dataDir = dir.string();
    ProbeSession p(o);
    EXPECT_EQ(p.session->key("guide"), 1);
}

// ---------------------------------------------------------------- taps

TEST(QaTap, TextFindsTheTopmostVisibleMenuItem) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    const unsigned long before = p.session->frame();
    ASSERT_TRUE(p.session->run("tap-text ねこ")) << p.session->error();
    // Exactly one entry: the button below has the same text but z 1 against 2, and the touch does
    // not go on to the layer's listener.
    EXPECT_EQ(g_heard, std::vector<std::string>{"tap:top"});
    EXPECT_EQ(p.session->frame(), before + 1) << "a tap is followed by one step";
}

TEST(QaTap, TextNeverFindsHiddenItemsOrPlainLabels) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    EXPECT_FALSE(p.session->run("frames 1\ntap-text いぬ"));
    EXPECT_EQ(p.session->error().rfind("line 2: tap-text いぬ", 0), 0u) << p.session->error();
    EXPECT_FALSE(p.session->run("tap-text とり")) << "a label outside a menu is not a button";
    // No touch was sent at all: one that missed the buttons would have reached the layer's
    // listener as began.
    EXPECT_TRUE(g_heard.empty());
}

TEST(QaTap, PictureFindsTheButtonByItsNormalPicture) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.session->run(std::string("tap-picture ") + kButtonPicture)) << p.session->error();
    EXPECT_EQ(g_heard, std::vector<std::string>{"tap:picture"});
    EXPECT_FALSE(p.session->run("tap-picture nothing.png"));
    EXPECT_NE(p.session->error().find("no visible menu item"), std::string::npos);
}

TEST(QaTap, PointsHitWhatIsThereInDesignPoints) {
    struct Case {
        const char* script;
        std::vector<std::string> heard;
    };
    // The picture is centred on (200, 300) and measures 40 x 20 points, so it spans 180-220 and
    // 290-310: (219, 309) lies just inside and (230, 300) ten points beside it. A tap that misses
    // is heard as began and ended at the same point.
    const Case cases[] = {
        {"tap 200 300", {"tap:picture"}},
        {"tap 219 309", {"tap:picture"}},                    // inside the 40 x 20 picture
        {"tap 230 300", {"began:230,300", "ended:230,300"}}, // beside it: the layer's listener
        {"down 20 30; move 25 35; up 40 50", {"began:20,30", "moved:25,35", "ended:40,50"}},
    };
    for (const Case& c : cases) {
        // A new probe for each case empties g_heard, so the lists do not run into each other.
        ProbeSession p;
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.session->run(c.script)) << p.session->error();
        EXPECT_EQ(g_heard, c.heard) << c.script;
    }
}

// A tap is followed by one step, but the separate phases leave time to the script, so frames can
// be put between the moves of a drag.
TEST(QaTap, TouchPhasesAdvanceNoTime) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    const unsigned long before = p.session->frame();
    ASSERT_TRUE(p.session->run("down 5 5\nmove 6 6\nup 7 7"));
    EXPECT_EQ(p.session->frame(), before);
}

// ---------------------------------------------------------------- time and lifecycle

TEST(QaTime, FramesAndWaitCountFixedSteps) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    const unsigned long before = p.session->frame();
    ASSERT_TRUE(p.session->run("frames 7; wait 0.5; wait 0.01; wait 0"));
    // 0.5 s at 60 steps a second is 30; 0.01 s is 0.6 of a step and still takes one; wait 0 takes
    // none.
    EXPECT_EQ(p.session->frame(), before + 7 + 30 + 1);
    // 7 + 30 + 1 again, counted from the layer's creation, so start() itself has run no update.
    EXPECT_EQ(g_updates, 38);
}

TEST(QaTime, BackgroundFreezesTheGameUntilForeground) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.session->run("frames 5; background; frames 20"));
    // The 20 frames asked for in the background bring no update, and they are not made up for
    // later: three more after foreground give 8, not 28.
    EXPECT_EQ(g_updates, 5);
    ASSERT_TRUE(p.session->run("foreground; frames 3"));
    EXPECT_EQ(g_updates, 8);
}

// startScene already counts as the one launch, so the launch command, the start command and a
// second startScene are all refused.
TEST(QaTime, LaunchOrStartOnlyOnce) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    EXPECT_FALSE(p.session->run("launch"));
    EXPECT_NE(p.session->error().find("already running"), std::string::npos);
    EXPECT_FALSE(p.session->run("start menu"));
    EXPECT_FALSE(p.session->startScene([] { return ProbeLayer::createScene(); }));
}

// ---------------------------------------------------------------- dumps

TEST(QaTree, EveryNodeCarriesTheListedFields) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    const fs::path file = scratch("tree.json");
    ASSERT_TRUE(p.session->run("frames 1; tree " + file.string())) << p.session->error();
    std::ifstream in(file);
    const json tree = json::parse(in);
    // No step runs between the dump and this call, so the file and the tree in memory must be
    // equal.
    EXPECT_EQ(tree, p.session->tree());

    // The set has to match exactly. A node without a picture or text still lists the field, with
    // null as its value, so a reader of the dump can count on finding it.
    const std::set<std::string> fields = {"type",  "tag",      "z",       "picture", "text",    "position",
                                          "anchor", "size",    "scale",   "rotation", "opacity", "visible",
                                          "color", "bounds",   "actions", "children"};
    // A std::function, as a lambda held by auto cannot call itself by name.
    std::function<void(const json&)> visit = [&](const json& node) {
        std::set<std::string> keys;
        for (auto it = node.begin(); it != node.end(); ++it) keys.insert(it.key());
        EXPECT_EQ(keys, fields) << node.dump();
        for (const json& child : node["children"]) visit(child);
    };
    visit(tree);
    EXPECT_EQ(tree["type"], "Scene");
    EXPECT_EQ(tree["children"][0]["type"], "ProbeLayer");
}

TEST(QaTree, LabelsPicturesAndWorldBounds) {
    ProbeSession p;
    ASSERT_TRUE(p.start());
    // A copy that has to outlive the two pointers below, as they point into it.
    const json layer = p.session->tree()["children"][0];
    const json* plain = nullptr;
    const json* picture = nullptr;
    std::function<void(const json&)> find = [&](const json& node) {
        if (node["tag"] == 77) plain = &node;
        if (node["type"] == "ImageMenuItem") picture = &node;
        for (const json& child : node["children"]) find(child);
    };
    find(layer);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ((*plain)["type"], "Label");
    EXPECT_EQ((*plain)["text"], "とり");
    EXPECT_EQ((*plain)["picture"], nullptr);
    EXPECT_EQ((*plain)["position"], json({160, 400}));
    EXPECT_EQ((*plain)["z"], 4);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ((*picture)["picture"], kButtonPicture);
    EXPECT_EQ((*picture)["text"], nullptr);
    EXPECT_EQ((*picture)["size"], json({40, 20}));
    // 200 - 20, 300 - 10, 200 + 20 and 300 + 10: the anchor is the centre, and the menu at (0, 0)
    // adds no offset.
    EXPECT_EQ((*picture)["bounds"], json({180, 290, 220, 310}));
    EXPECT_EQ((*picture)["anchor"], json({0.5, 0.5}));
    EXPECT_EQ((*picture)["visible"], true);
    EXPECT_EQ((*picture)["color"], json({255, 255, 255}));
}

// ---------------------------------------------------------------- events

TEST(QaEvents, HostSoundLogAndSceneInOrder) {
    const fs::path file = scratch("events.jsonl");
    qa::QaOptions o;
    o.eventsFile = file.string();
    ProbeSession p(o);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.session->run("frames 2; tap-text ねこ")) << p.session->error();

    const auto scenes = p.session->eventsOf("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "ProbeLayer");

    const auto sounds = p.session->eventsOf("sound", "pop.mp3");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args, json::array({false, 1, 0, 1}));
    // The touch is handled before the step that follows the tap, so its events still carry frame
    // 2.
    EXPECT_EQ(sounds[0].frame, 2u);
    const auto ads = p.session->eventsOf("host", "showAd");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].args, json::array({true}));
    const auto logged = p.session->eventsOf("log", "tapped tap:top");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].args, json::array({"yomineko"}));

    // The order of the callback: log line, then the sound, then the host call.
    std::vector<std::string> order;
    // The probe's own random line comes at the tenth update, so it cannot slip into frame 2 and
    // upset the list.
    for (const auto& e : p.session->events())
        if (e.frame == 2 && e.type != "scene") order.push_back(e.type);
    EXPECT_EQ(order, (std::vector<std::string>{"log", "sound", "host"}));

    // The file holds the same events, one object a line with exactly the four fields.
    std::ifstream in(file);
    std::string line;
    size_t n = 0;
    for (; std::getline(in, line); ++n) {
        // Stops the test before events()[n] can go out of range, should the file have more lines
        // than the session has events.
        ASSERT_LT(n, p.session->events().size());
        const json j = json::parse(line);
        EXPECT_EQ(j, p.session->events()[n].toJson());
        EXPECT_EQ(j.size(), 4u);
        EXPECT_EQ(line.rfind("{\"frame\":", 0), 0u) << line;
    }
    // The session is still open here, so the lines must have reached the file as the events
    // happened and not at its end.
    EXPECT_EQ(n, p.session->events().size());
}

// Events are turned into json so that two runs can be compared and printed after their sessions
// are gone. EXPECT is used because ASSERT does not work in a function that returns a value.
std::vector<json> runOnce(uint32_t seed) {
    qa::QaOptions o;
    o.seed = seed;
    ProbeSession p(o);
    EXPECT_TRUE(p.start());
    EXPECT_TRUE(p.session->run("frames 60; tap-text ねこ; wait 1; tap 230 300"));
    std::vector<json> out;
    for (const auto& e : p.session->events()) out.push_back(e.toJson());
    return out;
}

TEST(QaEvents, TheSameSeedGivesTheSameLogAndAnotherSeedAnother) {
    const auto first = runOnce(7);
    EXPECT_EQ(first, runOnce(7));
    EXPECT_NE(first, runOnce(8));
    size_t randoms = 0;
    // rfind gives 0 for a name that starts with the word, and the comparison then adds 1.
    for (const json& e : first) randoms += e["name"].get<std::string>().rfind("random ", 0) == 0;
    // 60 frames, one step for the tap, 60 for wait 1 and one for the second tap make 122 updates;
    // every tenth logs, which gives 12 lines.
    EXPECT_EQ(randoms, 12u);
}

// Bytes that are not UTF-8, in a store key, a log line and a label: every dump writes them
// as U+FFFD and the run goes on.
TEST(QaDumps, TextThatIsNotUtf8IsReplacedNeverFatal) {
    // 0xff and 0xfe cannot occur in UTF-8, so each is replaced separately: two bad bytes become EF
    // BF BD twice.
    const std::string bad = "bad\xff\xfe";
    const std::string replaced = "bad\xEF\xBF\xBD\xEF\xBF\xBD";
    const fs::path events = scratch("bad-events.jsonl"), store = scratch("bad-store.json"),
                   tree = scratch("bad-tree.json");
    qa::QaOptions o;
    o.eventsFile = events.string();
    ProbeSession p(o);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.session->run("set " + bad + " 3\nframes 1")) << p.session->error();
    eng::log("word %s", bad.c_str());
    auto* label = eng::Label::createWithSystemFont(bad, "Droid Sans", 20);
    // Added to the scene itself, so the loop over the root's direct children finds it by its tag
    // without a deeper search.
    p.session->runningScene()->addChild(label, 9, 4242);
    ASSERT_TRUE(p.session->run("store " + store.string() + "\ntree " + tree.string() + "\nframes 1"))
        << p.session->error();

    // nlohmann's dump() throws on invalid UTF-8 by default, which is why the bytes have to be
    // replaced by the time the text is written. The file and store() must agree on the result.
    std::ifstream storeIn(store);
    EXPECT_EQ(json::parse(storeIn), json({{replaced, 3}}));
    EXPECT_EQ(p.session->store(), json({{replaced, 3}}));
    std::ifstream treeIn(tree);
    const json written = json::parse(treeIn);
    bool found = false;
    for (const json& child : written["children"])
        if (child["tag"] == 4242) found = child["text"] == replaced;
    EXPECT_TRUE(found);
    EXPECT_EQ(written, p.session->tree());
    size_t lines = 0, words = 0;
    std::ifstream eventsIn(events);
    // lines counts on in the loop head and the comparison adds 1 for the replaced word, so one
    // pass gives both numbers.
    for (std::string line; std::getline(eventsIn, line); ++lines) words += json::parse(line)["name"] == "word " + replaced;
    EXPECT_EQ(words, 1u);
    EXPECT_EQ(lines, p.session->events().size());
    for (const auto& e : p.session->events()) EXPECT_NO_THROW(e.toJson());
}

// ---------------------------------------------------------------- screenshots

class QaScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(QaScreenshot, WritesAPngOfTheFrameSize) {
    qa::QaOptions o;
    o.frameWidth = GetParam().first;
    o.frameHeight = GetParam().second;
    ProbeSession p(o);
    ASSERT_TRUE(p.start());
    const fs::path file = scratch("shots/" + std::to_string(o.frameWidth) + "x" + std::to_string(o.frameHeight) + ".png");
    // A picture from an earlier run would let a screenshot command that wrote nothing pass.
    fs::remove(file);
    const unsigned long before = p.session->frame();
    ASSERT_TRUE(p.session->run("screenshot " + file.string())) << p.session->error();
    EXPECT_EQ(p.session->frame(), before) << "drawing advances nothing";
    SDL_Surface* shot = IMG_Load(file.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, o.frameWidth);
    EXPECT_EQ(shot->h, o.frameHeight);
    SDL_FreeSurface(shot);
}

// Three shapes as well as three sizes: 2:3, 9:16 and 3:4.
INSTANTIATE_TEST_SUITE_P(Sizes, QaScreenshot,
                         ::testing::Values(std::make_pair(640, 960), std::make_pair(1080, 1920),
                                           std::make_pair(1536, 2048)));

TEST(QaSetUp, AMissingResourceFolderIsRefused) {
    qa::QaOptions o;
    o.resourceDir = "/nonexistent/yomineko";
    // The constructor does not throw: the session exists, answers false to ok(), refuses to run a
    // script and keeps the reason in error().
    qa::QaSession session(o);
    EXPECT_FALSE(session.ok());
    EXPECT_FALSE(session.run("frames 1"));
    EXPECT_NE(session.error().find("resource"), std::string::npos);
}

} // namespace
} // namespace yomineko::test
