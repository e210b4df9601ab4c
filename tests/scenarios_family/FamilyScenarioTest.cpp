// The parents' door, the progress picture and several children, through the QA driver:
// tile colours for prepared stores, a tile's word list, the pages of tiles, the 14-day chart
// across a month, children kept apart, removing one child's store only, and a single child
// as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/Calendar.h"
#include "engine/render/Texture.h"
#include "game/content/LocalizedString.h"
#include "game/family/ChildrenLayer.h"
#include "game/family/Family.h"
#include "game/progress/MasteryLook.h"
#include "game/progress/ProgressScene.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/TestSupport.h"

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Size in pixels of the frame a session renders; the tests pass several sizes, because the layout,
// and with it the number of tiles a page holds, may differ from one to the next.
struct Screen {
    int width, height;
};

// Starts one launch of the program with the QA driver. Two sessions made one after the other with
// the same dataDir act as two launches on the same store, so the first must be destroyed before
// the second is made.
std::unique_ptr<qa::QaSession> session(const std::string& dataDir = "", Screen s = {640, 960},
                                       const std::string& language = "ja", const std::string& date = "") {
    qa::QaOptions o;
    o.frameWidth = s.width;
    o.frameHeight = s.height;
    o.dataDir = dataDir;
    o.resourceDir = YK_RESOURCE_DIR;
    o.language = language;
    if (!date.empty()) {   // "" = the driver's own day
        // EXPECT and not ASSERT: a fatal assertion does a bare return, which does not compile in a
        // function that returns a value. A bad date therefore marks the test as failed and the
        // session is still made.
        EXPECT_TRUE(eng::Calendar::parseDate(date, o.day)) << date;
    }
    return std::make_unique<qa::QaSession>(o);
}

// Looks through the direct children of the running scene and returns the first that is a T, or
// null when no scene runs or none matches. Anything deeper is not found, so a layer that sits
// inside another layer needs its own search. Fetch it again after a change of scene.
template <class T>
T* layerOf(qa::QaSession& s) {
    eng::Scene* scene = s.runningScene();
    if (!scene) return nullptr;
    for (eng::Node* c : scene->getChildren())
        if (auto* m = dynamic_cast<T*>(c)) return m;
    return nullptr;
}

// Every node of the tree dump whose type is type, depth first.
void collect(const json& node, const std::string& type, std::vector<json>& out) {
    // Appends a copy of the node with its whole subtree and never empties out, so a caller that
    // reuses a vector must clear it first. The children of a match are searched too. Each node
    // must have a "children" entry, as the const operator[] does not create a missing key.
    if (node["type"] == type) out.push_back(node);
    for (const json& c : node["children"]) collect(c, type, out);
}

// Depth first search for a node whose first child carries the text. The result is the parent, say
// the button or coloured face, and not the label itself, so its bounds are the ones to tap. A text
// in the second or a later child does not count.
json findWithText(const json& node, const std::string& type, const std::string& text) {
    if (node["type"] == type && !node["children"].empty() && node["children"][0]["text"] == text) return node;
    for (const json& c : node["children"]) {
        json hit = findWithText(c, type, text);
        // The first hit ends the search; a null result from one branch just moves on to the next.
        if (!hit.is_null()) return hit;
    }
    // Becomes a JSON null, which callers test with is_null() or is_object() before they read
    // bounds from the result.
    return nullptr;
}

// Bounds are left, bottom, right, top, with y growing upwards. Bounds of 10, 20, 50, 60 give
// "30.000000 40.000000", the two numbers that tap, down, move and up expect in a script.
std::string centre(const json& node) {
    const json& b = node["bounds"];
    return std::to_string((b[0].get<double>() + b[2].get<double>()) / 2) + " " +
           std::to_string((b[1].get<double>() + b[3].get<double>()) / 2);
}

// Fills a store key's pattern. The pattern must hold two %d when c is left out and three when it
// is given, since a negative c selects the shorter call: "question%d-%d" with 2 and 3 gives
// "question2-3", and "question%d_%d_%d_is_clear" with 2, 1, 4 gives "question2_1_4_is_clear". Keys
// longer than 63 characters would be cut.
std::string setKey(const char* format, int a, int b, int c = -1) {
    char key[64];
    if (c < 0) std::snprintf(key, sizeof key, format, a, b);
    else std::snprintf(key, sizeof key, format, a, b, c);
    return key;
}

// ---------------------------------------------------------------- the picture

TEST(ProgressPicture, TileColoursFollowPreparedStores) {
    // The first kanji of grade 2 and its words; each case prepares the store for those words.
    enum class Prep {
        Nothing,
        OneClearedOpenDrill,
        AllClearedDrillsAt3,
        FinishedDrillLeftOneUnread,
        DrillStartedOnly,
        FinishedDrillsAllSkipped,
        // The remembered misses (the driver's day is 2025-04-07, day 20185).
        AllClearedAt3OneMissedTwoDaysAgo,
        AllPastTheLastBox,
        AllClearedAt3OneMissedLongAgoNowInBox4,
        OneMissedLongAgoNeverReadRight,
    };
    // Each row names a way to prepare the store and the mastery the first tile must then show. A
    // new Prep value needs both a row here and a case in the switch below.
    const struct {
        const char* what;
        Prep prep;
        Mastery want;
    } cases[] = {
        {"a fresh store", Prep::Nothing, Mastery::NotMet},
        {"a drill started elsewhere, its words never shown", Prep::DrillStartedOnly, Mastery::NotMet},
        {"every word skipped in finished drills", Prep::FinishedDrillsAllSkipped, Mastery::Met},
        {"one word read in an open drill", Prep::OneClearedOpenDrill, Mastery::ReadRight},
        {"every word read in drills stamped 3: read right, not yet learned", Prep::AllClearedDrillsAt3,
         Mastery::ReadRight},
        {"a finished drill skipped one word, read the others", Prep::FinishedDrillLeftOneUnread, Mastery::ReadRight},
        {"drills stamped 3, one word missed two days ago", Prep::AllClearedAt3OneMissedTwoDaysAgo, Mastery::Missed},
        {"every word past the last review box", Prep::AllPastTheLastBox, Mastery::Learned},
        {"drills stamped 3, one word missed long ago, still in box 4", Prep::AllClearedAt3OneMissedLongAgoNowInBox4,
         Mastery::Missed},
        {"one word missed long ago, never read right", Prep::OneMissedLongAgoNeverReadRight, Mastery::Missed},
    };
    // A session of its own for each row, so that the records one row writes cannot colour the tile
    // of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = session();
        ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(2); }));
        ASSERT_TRUE(s->run("frames 1")) << s->error();
        auto* picture = layerOf<ProgressScene>(*s);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->content().kanji.size(), 160u); // grade 2 teaches 160 kanji
        // A copy, not a reference: k and the words below point into it and must stay valid when
        // showGrade makes the picture load its content again.
        const GradeContent content = picture->content();
        const GradeKanji& k = content.kanji.front();
        std::string script;
        // k.words holds indices into content.words. Cases that treat one word differently from the
        // others use i == 0 for that word.
        for (size_t i = 0; i < k.words.size(); ++i) {
            const GradeWord& w = content.words[static_cast<size_t>(k.words[i])];
            const std::string clear = setKey("question%d_%d_%d_is_clear", 2, w.drill, w.question);
            const std::string level = setKey("question%d-%d", 2, w.drill);
            // The word's review card as the quiz writes it.
            auto card = [&](int misses, int lastMiss, int box, int boxDay) {
                // Builds the start of a script line up to the value, for example "set
                // review2_1_4_box " for drill 1, question 4. A card is four such lines: misses,
                // lastmiss, box and boxday.
                const auto key = [&](const char* part) {
                    return "set " + setKey("review%d_%d_%d_", 2, w.drill, w.question) + part + " ";
                };
                return key("misses") + std::to_string(misses) + "\n" + key("lastmiss") + std::to_string(lastMiss) +
                       "\n" + key("box") + std::to_string(box) + "\n" + key("boxday") + std::to_string(boxDay) + "\n";
            };
            // Must equal the driver's default day, because the cards below are dated relative to
            // it: kToday - 2 is 20183, two days ago.
            constexpr int kToday = 20185;
            switch (c.prep) {
            case Prep::Nothing: break;
            case Prep::DrillStartedOnly: {
                // Another question of the same drill cleared, this word not.
                const int other = w.question == 10 ? 9 : w.question + 1;
                // The neighbour (question 5 for question 4, but 9 for question 10) may itself be a
                // word of this kanji. Clearing it would then make the tile ReadRight instead of
                // NotMet, so such a neighbour is left alone.
                bool otherHasKanji = false;
                for (int j : k.words) {
                    const GradeWord& o = content.words[static_cast<size_t>(j)];
                    otherHasKanji |= o.drill == w.drill && o.question == other;
                }
                if (!otherHasKanji) script += "set " + setKey("question%d_%d_%d_is_clear", 2, w.drill, other) + " 1\n";
                break;
            }
            // A stamp on the drill without any clear flag: the drill was finished, so its words
            // have been met, but none of them was read.
            case Prep::FinishedDrillsAllSkipped: script += "set " + level + " 1\n"; break;
            case Prep::OneClearedOpenDrill:
                if (i == 0) script += "set " + clear + " 1\n";
                break;
            case Prep::AllClearedDrillsAt3: script += "set " + clear + " 1\nset " + level + " 3\n"; break;
            // The first word keeps no clear flag while its drill is stamped, and the others are
            // read. Reading some of the words is enough for ReadRight, even with one passed over.
            case Prep::FinishedDrillLeftOneUnread:
                script += "set " + level + " 2\n";
                if (i > 0) script += "set " + clear + " 1\n";
                break;
            case Prep::AllClearedAt3OneMissedTwoDaysAgo:
                script += "set " + clear + " 1\nset " + level + " 3\n";
                if (i == 0) script += card(1, kToday - 2, 1, kToday - 2);
                break;
            // No clear flags and no stamps here: box 6 on each word's card must be enough for
            // Learned, although each word was also missed once, 40 days ago.
            case Prep::AllPastTheLastBox: script += card(1, kToday - 40, 6, kToday - 1); break;
            // The counterpart of the row before it: here the words are cleared and the miss is 30
            // days old, yet one card still in box 4 must hold the whole tile at Missed.
            case Prep::AllClearedAt3OneMissedLongAgoNowInBox4:
                script += "set " + clear + " 1\nset " + level + " 3\n";
                if (i == 0) script += card(2, kToday - 30, 4, kToday - 5);
                break;
            // The miss is written without a clear flag, so the tile must take its state from the
            // card alone.
            case Prep::OneMissedLongAgoNeverReadRight:
                if (i == 0) script += card(1, kToday - 20, 1, kToday - 20);
                break;
            }
        }
        // For a fresh store the script is empty, and the run must succeed on that as well.
        ASSERT_TRUE(s->run(script)) << s->error();
        // The picture was built before the script wrote to the store. Showing the grade again
        // makes it work out the masteries from the new records; without this the tile would keep
        // the state of the empty store.
        picture->showGrade(2);
        EXPECT_EQ(picture->tiles().front(), c.want);

        // The tile on screen wears the colour of that mastery (the legend's swatch).
        std::vector<json> tiles;
        const json tree = s->tree();
        const json tile = findWithText(tree, "ColorLayer", k.kanji);
        ASSERT_FALSE(tile.is_null());
        std::vector<json> layers;
        collect(tree, "ColorLayer", layers);
        const std::string legendName = LocalizedString(masteryKey(c.want), "");
        // Legend swatches are recognised by their size of 12 by 12, as the dump gives them the
        // same type as the tile faces. A tile face of that same size would match itself and the
        // check would prove nothing.
        bool matched = false;
        for (const json& l : layers)
            if (l["size"][0] == 12 && l["size"][1] == 12 && l["color"] == tile["color"]) matched = true;
        EXPECT_TRUE(matched) << "the tile's colour is a legend colour";
    }
}

// The tiles of a page shown again (a grade tab, a page turned back) keep the labels they were
// drawn with: each tile still shows its own kanji once, and the colours and the one mark of
// the state the store gives it now, also after the store changed while the picture was open.
TEST(ProgressPicture, TilesShownAgainWearTheirKanjiAndTheirStateNow) {
    auto s = session();
    ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(2); }));
    ASSERT_TRUE(s->run("frames 1")) << s->error();
    auto* picture = layerOf<ProgressScene>(*s);
    ASSERT_NE(picture, nullptr);
    const GradeContent content = picture->content();
    // Compares the live nodes of the page now shown with the content and the picture's current
    // masteries. A fatal assertion in here leaves just this lambda, and the test goes on with its
    // next step; the trace tells which call failed.
    const auto expectPage = [&](const std::string& when) {
        SCOPED_TRACE(when);
        std::vector<eng::Node*> tiles;
        // A std::function because the lambda calls itself and needs a name it can capture.
        const std::function<void(eng::Node*)> collectTiles = [&](eng::Node* n) {
            if (n->getName() == "tile") tiles.push_back(n);
            for (eng::Node* c : n->getChildren()) collectTiles(c);
        };
        collectTiles(picture);
        // The last page may be short: if a page held 50 tiles, page 3 (counted from 0) of 160
        // kanji would have min(50, 160 - 150) = 10. A tile left over from another page shows up as
        // a wrong count.
        ASSERT_EQ(static_cast<int>(tiles.size()),
                  std::min(picture->tilesPerPage(),
                           static_cast<int>(content.kanji.size()) - picture->tilePage() * picture->tilesPerPage()));
        for (eng::Node* tile : tiles) {
            // The tag is the kanji's index in the whole grade, not its place on the page, so it
            // indexes tiles() and content.kanji directly.
            const int k = tile->getTag();
            // One face per tile. If reuse added a new face beside the old one, this count would
            // grow.
            ASSERT_EQ(tile->getChildren().size(), 1u);
            eng::Node* face = tile->getChildren().front();
            const MasteryLook& look = masteryLook(picture->tiles()[static_cast<size_t>(k)]);
            EXPECT_EQ(face->getColor(), eng::Color3B(look.back.r, look.back.g, look.back.b)) << k;
            // Sorts the face's labels by name: those named "tileKanji" are the kanji, and any
            // other label counts as a mark.
            std::vector<eng::Label*> kanji, marks;
            for (eng::Node* c : face->getChildren()) {
                auto* l = dynamic_cast<eng::Label*>(c);
                ASSERT_NE(l, nullptr);
                (l->getName() == "tileKanji" ? kanji : marks).push_back(l);
            }
            ASSERT_EQ(kanji.size(), 1u) << k;
            EXPECT_EQ(kanji[0]->getString(), content.kanji[static_cast<size_t>(k)].kanji);
            EXPECT_EQ(kanji[0]->getTextColor(), look.text) << k;
            // look.mark is a C string that must not be null. An empty one means the state has no
            // mark, so its first character decides whether zero or one label is wanted.
            ASSERT_EQ(marks.size(), *look.mark ? 1u : 0u) << k;
            if (!marks.empty()) {
                EXPECT_EQ(marks[0]->getString(), look.mark) << k;
                EXPECT_EQ(marks[0]->getTextColor(), look.text) << k;
            }
        }
    };
    expectPage("first shown");
    ASSERT_TRUE(s->run("tap-text ▶\nframes 1\ntap-text ◀\nframes 1")) << s->error();
    expectPage("turned on and back");
    // Every word of the first two drills missed today, those of drills 3-5 read right.
    std::string script;
    // Fifty questions in all. Drills 1 and 2 get a card in box 1, which reads as Missed; drills 3
    // to 5 get a clear flag, which reads as ReadRight.
    for (int d = 1; d <= 5; ++d)
        for (int q = 1; q <= 10; ++q) {
            const std::string card = setKey("review%d_%d_%d_", 2, d, q);
            if (d <= 2) script += "set " + card + "box 1\nset " + card + "misses 1\nset " + card + "boxday 20185\n";
            else script += "set " + setKey("question%d_%d_%d_is_clear", 2, d, q) + " 1\n";
        }
    ASSERT_TRUE(s->run(script)) << s->error();
    // Leaves grade 2 and comes back, so its tiles are put on screen a second time after the store
    // changed.
    picture->showGrade(3);
    ASSERT_TRUE(s->run("frames 1")) << s->error();
    picture->showGrade(2);
    ASSERT_TRUE(s->run("frames 1")) << s->error();
    // Guards the check that follows: if no tile had become Missed or ReadRight, comparing the page
    // again would say nothing about tiles changing their state.
    ASSERT_NE(std::count(picture->tiles().begin(), picture->tiles().end(), Mastery::Missed), 0);
    ASSERT_NE(std::count(picture->tiles().begin(), picture->tiles().end(), Mastery::ReadRight), 0);
    expectPage("the store changed, the grade shown again");
    ASSERT_TRUE(s->run("tap-text ▶\nframes 1")) << s->error();
    expectPage("the next page after the change");
}

// Paging through every grade keeps the labels of a few pages, not of every kanji seen: the
// picture's memory after all pages is about what it was after the first two.
TEST(ProgressPicture, PagingThroughEveryGradeKeepsTheLabelsOfAFewPagesOnly) {
    auto s = session("", {1080, 1920});
    ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(1); }));
    auto* picture = layerOf<ProgressScene>(*s);
    ASSERT_NE(picture, nullptr);
    yktest::TempDir shots;
    int drawn = 0;
    // Renders the page to an image, so the memory measured later is that of pages really drawn.
    // The counter gives each image its own file name and also goes into the failure message.
    const auto draw = [&] {
        ASSERT_TRUE(s->run("frames 1\nscreenshot " + shots.path() + "/" + std::to_string(drawn++) + ".png"));
    };
    // Sums both figures the texture code reports, so memory cannot seem to shrink by moving from
    // one to the other.
    const auto inUse = [] {
        const eng::Texture::Memory m = eng::Texture::memoryInUse();
        return m.pixels + m.copies;
    };
    draw();
    picture->showTilePage(1);
    draw();
    // The baseline, taken with the first two pages of grade 1 drawn and the second one showing.
    const size_t twoPages = inUse();
    for (int g = 1; g <= 6; ++g) {
        picture->showGrade(g);
        // The page count is read anew on each turn because grades differ in how many kanji they
        // teach.
        for (int p = 0; p < picture->tilePages(); ++p) {
            picture->showTilePage(p);
            draw();
        }
    }
    // Back to the very page that was showing when the baseline was taken, so that both
    // measurements include the same visible tiles.
    picture->showGrade(1);
    picture->showTilePage(1);
    draw();
    // A quarter more than the baseline is allowed: a baseline of 800 passes up to 999 and fails at
    // 1000. Labels kept for each page seen would go far past that.
    EXPECT_LT(inUse(), twoPages + twoPages / 4) << "after " << drawn << " pages";
}

// A miss stays a miss until the review has taken the word through its boxes, however long ago.
TEST(ProgressPicture, AMissInTheQuizStaysMissedWhileItsCardIsLive) {
    // Grade 2 drill 1 question 1 left to the tenth bell on 2025-04-07; its kanji's tile on
    // later days, in later launches on the same store.
    yktest::TempDir dir;
    // Declared outside the block because the later sessions look up the same word and tile; -1
    // means not found yet.
    int word = -1, tile = -1;
    {
        auto s = session(dir.path(), {640, 960}, "ja", "2025-04-07");
        const GradeContent content = gradeContent(2);   // read from the session's resources
        for (size_t i = 0; i < content.words.size() && word < 0; ++i)
            if (content.words[i].drill == 1 && content.words[i].question == 1) word = static_cast<int>(i);
        ASSERT_GE(word, 0);
        // A word can contain several kanji. The outer loop stops at the first kanji that lists
        // this word, and one such tile is enough for the test.
        for (size_t k = 0; k < content.kanji.size() && tile < 0; ++k)
            for (int i : content.kanji[k].words)
                if (i == word) tile = static_cast<int>(k);
        ASSERT_GE(tile, 0);
        // Nobody answers, so the 20 seconds let the first question run out. The quiz itself then
        // writes the card: box 1 and a last miss on day 20185, which is 2025-04-07.
        ASSERT_TRUE(s->run("set whereFrom 2\nset selectedGrade 2\nset selectedDrill 1\nstart quiz\nwait 20"))
            << s->error();
        ASSERT_EQ(s->key("review2_1_1_box"), 1);
        ASSERT_EQ(s->key("review2_1_1_lastmiss"), 20185);
    }
    // The day of the miss, then 13 and 41 days later. The word is not reviewed in between, so its
    // card does not leave box 1 and the state must not fade with time.
    const struct {
        const char* date;
        Mastery want;
    } days[] = {{"2025-04-07", Mastery::Missed}, {"2025-04-20", Mastery::Missed}, {"2025-05-18", Mastery::Missed}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.date);
        // A new launch on the same folder with the clock moved on; the state can come from nothing
        // but the records on disk.
        auto s = session(dir.path(), {640, 960}, "ja", d.date);
        ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(2); }));
        ASSERT_TRUE(s->run("frames 1")) << s->error();
        auto* picture = layerOf<ProgressScene>(*s);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->words()[static_cast<size_t>(word)], d.want);
        EXPECT_EQ(picture->tiles()[static_cast<size_t>(tile)], d.want);
    }
}

TEST(ProgressPicture, ATapOnATileListsItsWordsAndHowEachWent) {
    auto s = session();
    ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(2); }));
    ASSERT_TRUE(s->run("frames 1"));
    auto* picture = layerOf<ProgressScene>(*s);
    ASSERT_NE(picture, nullptr);
    const GradeContent content = picture->content();
    const GradeKanji& k = content.kanji.front();
    // Two words are needed: the first is marked as read, and the second stays unread to show that
    // states are kept per word.
    ASSERT_GE(k.words.size(), 2u);
    const GradeWord& first = content.words[static_cast<size_t>(k.words[0])];
    ASSERT_TRUE(s->run("set " + setKey("question%d_%d_%d_is_clear", 2, first.drill, first.question) + " 1"));
    // The clear flag was written after the picture was built, so the grade is shown again before
    // the tap.
    picture->showGrade(2);

    const json tile = findWithText(s->tree(), "ColorLayer", k.kanji);
    ASSERT_TRUE(s->run("tap " + centre(tile))) << s->error();
    std::vector<json> labels;
    collect(s->tree(), "Label", labels);
    std::vector<std::string> words, states;
    for (const json& l : labels) {
        // A label's text can be null in the dump, and converting a null to std::string would
        // throw.
        if (l["text"].is_null()) continue;
        const std::string t = l["text"];
        for (int i : k.words) {
            const GradeWord& w = content.words[static_cast<size_t>(i)];
            if (t == w.word + "（" + w.reading + "）") words.push_back(t);
        }
    }
    // The list shows at most 16 words, so a kanji with 20 words gives 16 matching labels and one
    // with 5 gives 5.
    EXPECT_EQ(words.size(), std::min<size_t>(k.words.size(), 16));
    EXPECT_EQ(picture->words()[static_cast<size_t>(k.words[0])], Mastery::ReadRight);
    EXPECT_NE(picture->words()[static_cast<size_t>(k.words[1])], Mastery::ReadRight);

    // A tap anywhere closes the list; the tiles hear taps again.
    ASSERT_TRUE(s->run("tap 160 240"));
    // Both vectors still hold the results from the open list, and collect appends; without
    // clearing, the closed list would seem to be still there.
    words.clear();
    labels.clear();
    collect(s->tree(), "Label", labels);
    for (const json& l : labels)
        if (l["text"] == first.word + "（" + first.reading + "）") words.push_back(l["text"]);
    EXPECT_TRUE(words.empty());
}

// The tiles of the page shown, in drawing order: tag (the kanji's index) and the kanji drawn.
std::vector<std::pair<int, std::string>> tilesShown(const json& node) {
    std::vector<std::pair<int, std::string>> out;
    std::vector<json> items;
    collect(node, "ImageMenuItem", items);
    for (const json& item : items) {
        // Other buttons are ImageMenuItems too. A tile is told from them by its first child, the
        // coloured face; items that are hidden are skipped because they are not part of the page
        // shown.
        if (item["children"].empty() || item["children"][0]["type"] != "ColorLayer" || !item["visible"]) continue;
        const json& face = item["children"][0];
        // The kanji is expected as the first label of the face; a mark, if there is one, comes
        // after it. A face without labels yields an empty string, which then fails the comparison
        // with the content.
        out.emplace_back(item["tag"].get<int>(), face["children"].empty() ? "" : face["children"][0]["text"].get<std::string>());
    }
    return out;
}

// Finds the line above or below the tiles by its form, such as "1-48 / 160": a label with both " /
// " and a hyphen. Returns an empty string when there is none, and the first when several fit.
std::string pageLine(const json& tree) {
    std::vector<json> labels;
    collect(tree, "Label", labels);
    for (const json& l : labels)
        if (l["text"].is_string() && l["text"].get<std::string>().find(" / ") != std::string::npos &&
            l["text"].get<std::string>().find('-') != std::string::npos)
            return l["text"];
    return "";
}

TEST(ProgressPicture, ThePagesOfTheLargestGradeShowEveryKanjiOnceAndACornerTapOpensItsWords) {
    // Found by counting rather than written down, so the test follows the content if it changes.
    // On a tie the lower grade is kept.
    int largest = 1;
    for (int g = 2; g <= 6; ++g)
        if (gradeContent(g).kanji.size() > gradeContent(largest).kanji.size()) largest = g;
    for (Screen screen : {Screen{640, 960}, Screen{1080, 1920}, Screen{768, 1024}, Screen{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        auto s = session("", screen);
        ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(1); }));
        ASSERT_TRUE(s->run("frames 1")) << s->error();
        auto* picture = layerOf<ProgressScene>(*s);
        ASSERT_NE(picture, nullptr);
        // Turned on to a later page of grade 1 first: a grade tab starts at the first page.
        ASSERT_TRUE(s->run("tap-text ▶\ntap-text " + std::to_string(largest))) << s->error();
        ASSERT_EQ(picture->gradeShown(), largest);
        ASSERT_EQ(picture->tilePage(), 0);
        const GradeContent content = picture->content();
        const int count = static_cast<int>(content.kanji.size());
        const int pages = picture->tilePages();
        // The checks below turn forward and back, which needs at least two pages.
        ASSERT_GT(pages, 1);

        // ▶ through every page, as a finger does: each kanji once, in order, under its line.
        std::vector<int> seen(static_cast<size_t>(count), 0);
        // Runs on across the pages, so a kanji skipped or repeated where one page meets the next
        // is caught as well as one within a page.
        int next = 0;
        for (int p = 0; p < pages; ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            ASSERT_EQ(picture->tilePage(), p);
            const json tree = s->tree();
            const auto tiles = tilesShown(tree);
            ASSERT_FALSE(tiles.empty());
            for (const auto& [k, kanji] : tiles) {
                // Fatal, because k is used as an index in the lines that follow.
                ASSERT_TRUE(k >= 0 && k < count) << k;
                EXPECT_EQ(k, next++);
                EXPECT_EQ(kanji, content.kanji[static_cast<size_t>(k)].kanji);
                ++seen[static_cast<size_t>(k)];
            }
            // The line counts from 1 and the tags from 0: tiles 0 to 47 of 160 read "1-48 / 160".
            EXPECT_EQ(pageLine(tree), std::to_string(tiles.front().first + 1) + "-" +
                                          std::to_string(tiles.back().first + 1) + " / " + std::to_string(count));
            if (p + 1 < pages) {
                ASSERT_TRUE(s->run("tap-text ▶")) << s->error();
            }
        }
        // Here the script is meant to fail: tap-text finds no such label once the last page is
        // showing.
        EXPECT_FALSE(s->run("tap-text ▶")) << "no ▶ on the last page";
        EXPECT_EQ(seen, std::vector<int>(static_cast<size_t>(count), 1));
        ASSERT_TRUE(s->run("tap-text ◀")) << s->error();
        // The failed tap must not have turned the page, so one step back from pages - 1 is pages -
        // 2.
        EXPECT_EQ(picture->tilePage(), pages - 2);

        // The top-left corner of a tile's touch box, in the gap beside its drawn face: the
        // kanji's words open.
        const auto tiles = tilesShown(s->tree());
        // A tile from the middle of the page, so the result does not rest on the first or last
        // place in the grid.
        const int k = tiles[tiles.size() / 2].first;
        const std::string& kanji = content.kanji[static_cast<size_t>(k)].kanji;
        std::vector<json> items;
        collect(s->tree(), "ImageMenuItem", items);
        json tile;
        // tilesShown gives tag and kanji but no bounds, so the item is looked up again in the
        // dump. The face is checked as well as the tag, since another menu item may carry the same
        // number.
        for (const json& item : items)
            if (item["tag"] == k && !item["children"].empty() && item["children"][0]["type"] == "ColorLayer") tile = item;
        ASSERT_FALSE(tile.is_null());
        const json& box = tile["bounds"];
        const json& face = tile["children"][0]["bounds"];
        // Half a unit inside the touch box from its left edge and its top edge; index 3 is the top
        // because y grows upwards.
        const double x = box[0].get<double>() + 0.5, y = box[3].get<double>() - 0.5;
        // If the corner fell on the drawn face, the tap would also work with a touch box no larger
        // than the face, and the test would show nothing about the gap.
        ASSERT_LT(x, face[0].get<double>()) << "the corner lies outside the drawn tile";
        ASSERT_GT(y, face[3].get<double>());
        ASSERT_TRUE(s->run("tap " + std::to_string(x) + " " + std::to_string(y))) << s->error();
        eng::Node* detail = picture->getChildByTag(100);   // the word list's tag
        ASSERT_NE(detail, nullptr) << "a tap on the tile's corner opens its words";
        const GradeWord& w = content.words[static_cast<size_t>(content.kanji[static_cast<size_t>(k)].words.front())];
        // Both must be found: the kanji shows that the right tile opened, and its first word shows
        // that the list was filled.
        bool bigKanji = false, firstWord = false;
        const std::function<void(eng::Node*)> look = [&](eng::Node* n) {
            if (auto* l = dynamic_cast<eng::Label*>(n)) {
                bigKanji |= l->getString() == kanji;
                firstWord |= l->getString() == w.word + "（" + w.reading + "）";
            }
            for (eng::Node* c : n->getChildren()) look(c);
        };
        look(detail);
        EXPECT_TRUE(bigKanji && firstWord) << kanji << "'s words";
    }
}

// The chart's last bar, index 13, is today, and a bar's index is 13 less the days gone by. From
// 2024-03-05, Feb 29 is 5 days back and so bar 8, Mar 1 is bar 9 and Feb 21 is bar 0; Feb 20 is 14
// days back and falls outside.
TEST(ProgressPicture, TheChartCountsTheLast14DaysAcrossAMonthChange) {
    // 2024-03-05 is day 19787; Feb 2024 has 29 days.
    const struct {
        const char* date;
        int count;
        int bar; // -1 = outside the chart
    } days[] = {
        {"2024-02-20", 50, -1}, {"2024-02-21", 4, 0}, {"2024-02-29", 7, 8}, {"2024-03-01", 3, 9}, {"2024-03-05", 11, 13},
    };
    auto s = session("", {640, 960}, "en", "2024-03-05");
    std::vector<int> want(ProgressScene::kChartDays, 0);
    std::string script;
    for (const auto& d : days) {
        int n = 0;
        ASSERT_TRUE(eng::Calendar::parseDate(d.date, n));
        // The store keeps one counter per day number: for 2024-03-05 the line is "set
        // answeredOnDay19787 11".
        script += "set answeredOnDay" + std::to_string(n) + " " + std::to_string(d.count) + "\n";
        if (d.bar >= 0) want[static_cast<size_t>(d.bar)] = d.count;
    }
    // Written before the scene is created, so the picture finds the counts when it is built.
    ASSERT_TRUE(s->run(script));
    ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(1); }));
    ASSERT_TRUE(s->run("frames 1"));
    auto* picture = layerOf<ProgressScene>(*s);
    ASSERT_NE(picture, nullptr);
    // Compares all the bars, so the days without a record must be 0 and the 50 answers of Feb 20
    // must not appear anywhere.
    EXPECT_EQ(picture->answeredPerDay(), want);
    // The month shows on the first bar and on the 1st.
    std::vector<json> labels;
    collect(s->tree(), "Label", labels);
    int monthLabels = 0;
    for (const json& l : labels)
        if (l["text"] == "2/21" || l["text"] == "3/1") ++monthLabels;
    EXPECT_EQ(monthLabels, 2);
}

TEST(ProgressPicture, AnsweredQuestionsAreCountedOnTheirDay) {
    // Grade 2 drill 1: question 1 (record q10) read right, question 2 left to the tenth bell;
    // both count on the day they were answered, not on the day the run ends.
    auto s = session("", {640, 960}, "ja", "2025-04-07");
    const GradeContent content = gradeContent(2);
    ASSERT_FALSE(content.words.empty());
    const std::string reading = content.words.front().reading;
    std::string taps;
    // Splits the reading into UTF-8 characters by their first byte: below 0x80 one byte, below
    // 0xE0 two, below 0xF0 three, otherwise four. か starts with 0xE3 and takes three bytes. Each
    // character becomes a tap of its own, as on the quiz's keys; the reading must be valid UTF-8.
    for (size_t i = 0; i < reading.size();) {
        const auto b = static_cast<unsigned char>(reading[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        taps += "tap-text " + reading.substr(i, n) + "\n";
        i += n;
    }
    // The order matters: question 1 is answered by the taps, the 25 seconds let question 2 run out
    // while it is still April 7, and the date moves on only after that.
    ASSERT_TRUE(s->run("set whereFrom 2\nset selectedGrade 2\nset selectedDrill 1\nstart quiz\nwait 3\n" + taps +
                       "wait 25\ndate 2025-04-08\nwait 1"))
        << s->error();
    EXPECT_EQ(s->key("answeredOnDay20185"), 2);
    EXPECT_EQ(s->key("answeredOnDay20186"), 0);
}

// ---------------------------------------------------------------- the door

TEST(ParentsDoor, OpensOnlyAfterATwoSecondHoldAndCoversNothing) {
    for (Screen screen : {Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340}, Screen{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        auto s = session("", screen);
        ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nwait 0.5"));
        std::vector<json> doors, items;
        const json tree = s->tree();
        collect(tree, "ParentsDoor", doors);
        // Exactly one door, because the bounds used in the rest of the loop are those of the
        // first.
        ASSERT_EQ(doors.size(), 1u);
        const json& d = doors[0]["bounds"];
        collect(tree, "ImageMenuItem", items);
        for (const json& it : items) {
            const json& b = it["bounds"];
            // Two rectangles are apart when one ends at or before the other begins, to the left,
            // right, below or above. Edges that touch are allowed.
            const bool apart = d[2] <= b[0] || b[2] <= d[0] || d[3] <= b[1] || b[3] <= d[1];
            EXPECT_TRUE(apart) << "the door covers " << it["picture"];
        }
        const std::string at = centre(doors[0]);
        // A short touch: a note, no door.
        ASSERT_TRUE(s->run("tap " + at + "\nwait 0.5"));
        // The one scene event is the start of the home screen; a second would mean that the short
        // touch had opened the door.
        EXPECT_EQ(s->eventsOf("scene").size(), 1u);
        const json note = findWithText(s->tree(), "ColorLayer", LocalizedString("parentsDoorNote", ""));
        ASSERT_TRUE(note.is_object());
        // The note covers no button either (on a narrow screen they start close to the door).
        const json& n = note["bounds"];
        // The buttons' bounds are those dumped before the touch, so this relies on the note not
        // moving them.
        for (const json& it : items) {
            const json& b = it["bounds"];
            const bool apart = n[2] <= b[0] || b[2] <= n[0] || n[3] <= b[1] || b[3] <= n[1];
            EXPECT_TRUE(apart) << "the note covers " << it["picture"];
        }
        EXPECT_GE(n[0].get<double>(), d[0].get<double>()) << "on screen";
        // 1.9 s is not enough, 2 s is; a hold that slides off the door gives up.
        ASSERT_TRUE(s->run("down " + at + "\nwait 1.9\nup " + at + "\nwait 1"));
        // Still one scene event after 1.9 seconds of holding and one second of waiting, so the
        // door does not open late either.
        EXPECT_EQ(s->eventsOf("scene").size(), 1u);
        // The finger is down for more than two seconds in total but leaves the door at once, so
        // time alone must not open it.
        ASSERT_TRUE(s->run("down " + at + "\nmove 160 240\nwait 2.2\nup 160 240\nwait 1"));
        EXPECT_EQ(s->eventsOf("scene").size(), 1u) << "slid off the door";
        // Just over the two seconds, which together with the 1.9 above pins the limit closely from
        // both sides.
        ASSERT_TRUE(s->run("down " + at + "\nwait 2.05\nup " + at + "\nwait 1"));
        ASSERT_EQ(s->eventsOf("scene").size(), 2u);
        EXPECT_EQ(s->eventsOf("scene").back().name, "ProgressScene");
        // Back: the home screen without its cover.
        ASSERT_TRUE(s->run("back\nwait 1"));
        EXPECT_EQ(s->eventsOf("scene").back().name, "MainScene");
        // The home screen was first started with whereFrom 2; the way back from the picture must
        // have set it to 1.
        EXPECT_EQ(s->key("whereFrom"), 1);
    }
}

// ---------------------------------------------------------------- children

TEST(Children, AddingTypesANameAndTheBadgeSwitchesWhoPlays) {
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set question1-1 3\nset selectedGrade 1"));
    ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(1); }));
    // The keyboard gets はな, then a control character and an x, and erases once. The erase takes
    // the x, so the name can come out as はな only if the control character was never taken in.
    ASSERT_TRUE(s->run("frames 1\ntap-text こども ▼\nwait 0.2\ntap-text ＋ ついか\ntype はな\ntype \x01x\ntype-erase\n"
                       "type-done\nwait 0.5"))
        << s->error();
    ASSERT_EQ(Family::children().size(), 2u);
    EXPECT_EQ(Family::children()[1].name, "はな");
    // The first child was not given a name by anyone, yet has one as soon as there are two
    // children to tell apart.
    EXPECT_EQ(Family::children()[0].name, "こども 1");
    EXPECT_EQ(s->eventsOf("text", "start").size(), 1u);
    EXPECT_EQ(s->eventsOf("text", "stop").size(), 1u);
    // Adding a child must not change who plays.
    EXPECT_EQ(Family::activeSlot(), 0);

    // Home: whose turn it is; a tap opens the picker, and only a choice there lets another
    // child play, in a store of its own.
    ASSERT_TRUE(s->run("back\nwait 1"));
    ASSERT_TRUE(s->run("tap-text こども 1の ばん\nframes 2")) << s->error();
    EXPECT_EQ(Family::activeSlot(), 0) << "the tap only opened the picker";
    ASSERT_TRUE(s->run("tap-text はな\nframes 2")) << s->error();
    EXPECT_EQ(Family::activeSlot(), 1);
    EXPECT_EQ(s->key("question1-1"), 0) << "the second child starts with nothing";
    // The badge now reads はなの ばん because the second child plays. The stamp goes into that child's
    // store before the turn goes back, which lets the next checks see whether it leaked into the
    // first.
    ASSERT_TRUE(s->run("set question1-2 2\ntap-text はなの ばん\nframes 2\ntap-text こども 1\nframes 2")) << s->error();
    EXPECT_EQ(Family::activeSlot(), 0);
    EXPECT_EQ(s->key("question1-1"), 3);
    EXPECT_EQ(s->key("question1-2"), 0) << "the first child's stamps untouched";
    // The second child's store has a folder of its own inside the data folder.
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "child2" / "progress.sqlite"));
}

// Colour is the cue of a child who cannot read: a tap on a swatch never gives a colour that
// another child has, however often it is tapped, also with four children.
TEST(Children, ColoursStayUniqueThroughEveryChange) {
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(1); }));
    ASSERT_TRUE(s->run("frames 1"));
    // The free colour is asked for anew before each add, since the colour given out just before is
    // then taken.
    ASSERT_TRUE(Family::add("A", Family::freeColour()));
    ASSERT_TRUE(Family::add("B", Family::freeColour()));
    ASSERT_TRUE(Family::add("C", Family::freeColour()));
    EXPECT_FALSE(Family::recolour(1, Family::children()[0].colour)) << "a colour another child has";
    auto* picture = layerOf<ProgressScene>(*s);
    ASSERT_NE(picture, nullptr);
    // Made directly and put on the picture, so that its own recolour, the one behind a tap on a
    // swatch, can be called without searching for the swatches.
    auto* list = ChildrenLayer::create(1);
    picture->addChild(list, 200);
    // Nine taps go round the four children: slots 1 to 3 are tapped twice and slot 0 three times.
    // All pairs are compared after each tap, so a clash that a later tap would undo is still
    // caught.
    for (int tap = 0; tap < 9; ++tap) {
        list->recolour(tap % 4);
        const std::vector<Child> children = Family::children();
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j)
                EXPECT_NE(children[i].colour, children[j].colour) << "tap " << tap << ": children " << i << " and " << j;
    }
}

// The choice of child must outlive the launch, and the stamp shows that the store opened is that
// child's own and not the first child's.
TEST(Children, TheChildWhoPlayedLastPlaysOnAfterALaunch) {
    yktest::TempDir dir;
    {
        auto s = session(dir.path());
        ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nframes 1"));
        ASSERT_TRUE(Family::add("Ken", 1));
        ASSERT_TRUE(Family::switchTo(1));
        ASSERT_TRUE(s->run("set question3-3 1"));
    }
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set whereFrom 2") && s->run("start main\nframes 1"));
    EXPECT_EQ(Family::activeSlot(), 1);
    EXPECT_EQ(s->key("question3-3"), 1);
}

// Slots close up after a removal while ids stay, so the folder and the expected stamps are worked
// out from ids and only the calls use slots.
TEST(Children, RemovingAChildAsksAndRemovesOnlyThatStore) {
    const struct {
        const char* what;
        bool yes;
        int removedSlot;
        int playing; // slot playing when asked
    } cases[] = {
        {"No keeps everything", false, 1, 0},
        {"Yes removes the second child", true, 1, 0},
        {"Yes removes the third child while it plays", true, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        yktest::TempDir dir;
        auto s = session(dir.path());
        ASSERT_TRUE(s->run("set question1-1 3"));
        ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(1); }));
        ASSERT_TRUE(s->run("frames 1"));
        ASSERT_TRUE(Family::add("A", 1));
        ASSERT_TRUE(Family::add("B", 2));
        // Kept from before the removal, because afterwards removedSlot may belong to another child
        // or to nobody.
        const std::vector<Child> before = Family::children();
        // Gives each added child a stamp of its own: slot 1 gets question1-2 and slot 2 gets
        // question1-3. The first child already has question1-1 at 3.
        for (int slot : {1, 2}) {
            ASSERT_TRUE(Family::switchTo(slot));
            ASSERT_TRUE(s->run("set question1-" + std::to_string(slot + 1) + " 2"));
        }
        ASSERT_TRUE(Family::switchTo(c.playing));
        // The button carries either the general word or the name of the child who plays. If the
        // first text is not found, the run fails and the second is tried.
        ASSERT_TRUE(s->run("tap-text こども ▼\nframes 1") || s->run("tap-text " + before[static_cast<size_t>(c.playing)].name + " ▼\nframes 1"));
        auto* list = layerOf<ProgressScene>(*s);
        ASSERT_NE(list, nullptr);
        ChildrenLayer* children = nullptr;
        // The children's list is a child of the picture and not of the scene, so layerOf would not
        // find it.
        for (eng::Node* n : list->getChildren())
            if ((children = dynamic_cast<ChildrenLayer*>(n))) break;
        ASSERT_NE(children, nullptr);
        children->askRemove(c.removedSlot);
        // The panel names the child; the red button removes, the plain one keeps.
        ASSERT_TRUE(s->run("frames 1"));
        // Checks that the button is there before it is tapped, so a missing panel is told apart
        // from a tap that did nothing.
        EXPECT_FALSE(findWithText(s->tree(), "LabelMenuItem", c.yes ? "けす" : "けさない").is_null());
        ASSERT_TRUE(s->run(std::string("tap-text ") + (c.yes ? "けす" : "けさない") + "\nframes 2"))
            << s->error();
        const fs::path gone = fs::path(dir.path()) / ("child" + std::to_string(before[static_cast<size_t>(c.removedSlot)].id));
        // After No the folder and its store must both still be there; after Yes both must be gone.
        EXPECT_EQ(fs::exists(gone / "progress.sqlite"), !c.yes);
        EXPECT_EQ(fs::exists(gone), !c.yes) << "no WAL or other file of the store left in its folder";
        EXPECT_EQ(Family::children().size(), c.yes ? 2u : 3u);
        EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "progress.sqlite"));
        // Every remaining child keeps its own progress.
        for (size_t slot = 0; slot < Family::children().size(); ++slot) {
            ASSERT_TRUE(Family::switchTo(static_cast<int>(slot)));
            const int id = Family::children()[slot].id;
            // By id, so it holds after the slots have moved up: with the second child removed,
            // slot 1 is id 3 and must have question1-3 at 2. In this fresh folder the ids run 1,
            // 2, 3 in the order of adding.
            const int want = id == 1 ? 3 : 2;
            const std::string key = id == 1 ? "question1-1" : "question1-" + std::to_string(id);
            EXPECT_EQ(s->key(key), want) << "child id " << id;
        }
    }
}

// Both children get the same records, and then the one playing is erased. Running it once for each
// child shows that the reset follows the turn and is not tied to the first store.
TEST(Children, DeleteAllOnTheHomeScreenErasesOnlyThePlayingChild) {
    for (int playing : {0, 1}) {
        SCOPED_TRACE("child " + std::to_string(playing + 1) + " plays");
        yktest::TempDir dir;
        auto s = session(dir.path());
        ASSERT_TRUE(s->run("set whereFrom 2\nset guide 1\nstart main\nframes 1"));
        ASSERT_TRUE(Family::add("Ken", 1));
        // One record of each kind that the reset has to clear: stamp, clear flag, grade flag, cat
        // status, a review card and a day's count.
        const std::string progress =
            "set question1-1 3\nset question1_1_1_is_clear 1\nset grade1_isclear 1\nset catstatus1 2\n"
            "set review1_1_2_misses 1\nset review1_1_2_lastmiss 20184\nset review1_1_2_box 1\n"
            "set review1_1_2_boxday 20184\nset answeredOnDay20184 7";
        for (int slot : {0, 1}) {
            ASSERT_TRUE(Family::switchTo(slot));
            ASSERT_TRUE(s->run(progress));
        }
        // The loop above ends with slot 1 playing, so the turn is set before the reset is asked
        // for.
        ASSERT_TRUE(Family::switchTo(playing));
        ASSERT_TRUE(s->run("tap-picture icon-reset.png\nframes 1")) << s->error();
        // The question names the child whose records go.
        std::vector<json> labels;
        collect(s->tree(), "Label", labels);
        const std::string asked = Family::active().name + "の記録を消しますか？";
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const json& l) { return l["text"] == asked; }))
            << asked;
        ASSERT_TRUE(s->run("tap-picture util/btn_yes_ja.png\nframes 2")) << s->error();
        EXPECT_EQ(Family::activeSlot(), playing);
        for (int slot : {0, 1}) {
            SCOPED_TRACE("child " + std::to_string(slot + 1));
            ASSERT_TRUE(Family::switchTo(slot));
            // Serves as a factor for the wanted values: 0 for the child who was erased, 1 for the
            // other, whose stamp must then read 1 * 3 = 3 and whose day count 1 * 7 = 7.
            const int kept = slot == playing ? 0 : 1;
            EXPECT_EQ(s->key("question1-1"), kept * 3);
            EXPECT_EQ(s->key("question1_1_1_is_clear"), kept);
            EXPECT_EQ(s->key("grade1_isclear"), kept);
            EXPECT_EQ(s->key("review1_1_2_box"), kept);
            EXPECT_EQ(s->key("review1_1_2_misses"), kept);
            EXPECT_EQ(s->key("answeredOnDay20184"), kept * 7) << "the 14-day chart goes with the records";
        }
        ASSERT_EQ(Family::children().size(), 2u) << "the children stay";
        EXPECT_EQ(Family::children()[1].name, "Ken");
    }
}

// With one child the home screen has no badge, and the store must not gain a children's list just
// because the program ran.
TEST(Children, ASingleChildStoreShowsNothingNewAndGainsNoKeys) {
    yktest::TempDir dir;
    auto s = session(dir.path());
    ASSERT_TRUE(s->run("set question2-4 3\nset whereFrom 2\nstart main\nwait 1"));
    std::vector<json> items;
    collect(s->tree(), "LabelMenuItem", items);
    EXPECT_TRUE(items.empty()) << "no badge for one child";
    const json store = s->store();
    // rfind with position 0 can match only at the very start, so this tests whether a key begins
    // with "child" and does not trip over one that has the word further in.
    for (auto it = store.begin(); it != store.end(); ++it) EXPECT_EQ(it.key().rfind("child", 0), std::string::npos) << it.key();
    EXPECT_EQ(s->key("question2-4"), 3);
    EXPECT_EQ(Family::children().size(), 1u);
}

// ---------------------------------------------------------------- pictures

// Remembered misses of grade 2 for the pictures: the words of the first kanji missed
// yesterday, those of the second learned past the last box (the driver's day is 20185).
std::string reviewPreset() {
    // Writes a whole card for each word of the first two kanji. A word that contains both is
    // written twice and the later lines win, so it ends up learned and not missed.
    const GradeContent content = gradeContent(2);
    std::string script;
    for (size_t k = 0; k < 2 && k < content.kanji.size(); ++k)
        for (int i : content.kanji[k].words) {
            const GradeWord& w = content.words[static_cast<size_t>(i)];
            const std::string card = setKey("review%d_%d_%d_", 2, w.drill, w.question);
            const bool missed = k == 0;
            script += "set " + card + "misses " + (missed ? "2" : "1") + "\nset " + card + "lastmiss " +
                      (missed ? "20184" : "20140") + "\nset " + card + "box " + (missed ? "1" : "6") + "\nset " +
                      card + "boxday " + (missed ? "20184" : "20180") + "\n";
        }
    return script;
}

TEST(ProgressPicture, Screenshots) {
    const fs::path out = fs::path(YK_BINARY_DIR) / "screenshots" / "progress";
    for (const char* language : {"ja", "en"})
        for (Screen screen : {Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340}, Screen{1536, 2048}}) {
            const std::string name = std::string(language) + "-" + std::to_string(screen.width) + "x" + std::to_string(screen.height);
            resetLocalizedStringTable(); // the texts are read once per process: read them in this language
            auto s = session("", screen, language);
            // Some words read, some drills stamped and two days with answers, so that the pictures
            // show several tile colours and a chart with more than one bar.
            ASSERT_TRUE(s->run("set question2-1 2\nset question2_1_1_is_clear 1\nset question2_1_2_is_clear 1\n"
                               "set question2-2 3\nset question2_2_1_is_clear 1\nset question2_2_2_is_clear 1\n"
                               "set question2_3_1_is_clear 1\nset answeredOnDay20181 8\nset answeredOnDay20185 10\n" +
                               reviewPreset()));
            ASSERT_TRUE(s->startScene([] { return ProgressScene::createScene(2); }));
            ASSERT_TRUE(s->run("frames 1\nscreenshot " + (out / (name + ".png")).string())) << s->error();
            auto* picture = layerOf<ProgressScene>(*s);
            ASSERT_NE(picture, nullptr);
            // Turned on and back, away to another grade and back: the same picture, drawn
            // from the labels kept.
            picture->showTilePage(1);
            picture->showTilePage(0);
            picture->showGrade(3);
            picture->showGrade(2);
            ASSERT_TRUE(s->run("frames 1\nscreenshot " + (out / (name + "-again.png")).string())) << s->error();
            const auto bytes = [](const fs::path& f) {
                std::ifstream in(f, std::ios::binary);
                // The empty braces stand for the end-of-stream iterator, so this reads the whole
                // file; binary mode keeps the bytes as they are.
                return std::string(std::istreambuf_iterator<char>(in), {});
            };
            // Compares the image files byte for byte, so even one pixel that differs after the
            // labels are reused fails the test.
            EXPECT_EQ(bytes(out / (name + ".png")), bytes(out / (name + "-again.png"))) << name << ": shown again";
            // Opened last, so that the word list is not in either of the two pictures compared
            // above.
            picture->showDetail(0);
            ASSERT_TRUE(s->run("frames 1\nscreenshot " + (out / (name + "-detail.png")).string()));
        }
    resetLocalizedStringTable(); // the next test reads its own language
}

TEST(FamilyScreens, Screenshots) {
    const fs::path out = fs::path(YK_BINARY_DIR) / "screenshots" / "family";
    for (const char* language : {"ja", "en"})
        for (Screen screen : {Screen{640, 960}, Screen{1080, 1920}, Screen{1080, 2340}, Screen{1536, 2048}}) {
            const std::string name = std::string(language) + "-" + std::to_string(screen.width) + "x" + std::to_string(screen.height);
            // Names the image after language, size and step. A fatal assertion in here leaves the
            // lambda alone, and the test goes on to the next picture.
            auto shot = [&](qa::QaSession& s, const std::string& what) {
                ASSERT_TRUE(s.run("screenshot " + (out / (name + "-" + what + ".png")).string())) << s.error();
            };
            // Before the session is made, so that its texts are read in this round's language and
            // not in that of the round before.
            resetLocalizedStringTable();
            yktest::TempDir dir;
            {
                auto s = session(dir.path(), screen, language);
                ASSERT_TRUE(s->run("set whereFrom 2\nset guide 1\nset question1-1 3\nset question2-1 2\nstart main\nwait 1"));
                shot(*s, "home-one-child");
                std::vector<json> doors;
                collect(s->tree(), "ParentsDoor", doors);
                ASSERT_EQ(doors.size(), 1u);
                ASSERT_TRUE(s->run("tap " + centre(doors[0]) + "\nwait 0.5"));
                shot(*s, "door-note");
                // Added just before this session ends; the next session on the same folder then
                // starts with two children, and its home screen is the one pictured.
                ASSERT_TRUE(Family::add(std::string(language) == "ja" ? "はなこ" : "Hannah", 1));
            }
            auto s = session(dir.path(), screen, language);
            ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nwait 1"));
            shot(*s, "home-two-children");
            ASSERT_TRUE(Family::add(std::string(language) == "ja" ? "けんたろう" : "Alexander", 2));
            // Through the door, as a parent goes.
            std::vector<json> doors;
            collect(s->tree(), "ParentsDoor", doors);
            ASSERT_EQ(doors.size(), 1u);
            // A hold of 2.1 seconds, just over the two the door asks for; the second after it
            // leaves time for the scene to change.
            ASSERT_TRUE(s->run("down " + centre(doors[0]) + "\nwait 2.1\nup " + centre(doors[0]) + "\nwait 1"));
            ASSERT_NE(layerOf<ProgressScene>(*s), nullptr);
            // The button on the picture shows the name of whoever plays, so the text to tap is
            // built from the active child.
            const std::string who = Family::active().name + " ▼";
            ASSERT_TRUE(s->run("tap-text " + who + "\nwait 0.3")) << s->error();
            shot(*s, "children-list");
            // Two steps back, from the open list to the picture and from there to the home screen,
            // where the badge is.
            ASSERT_TRUE(s->run("back\nback\nwait 1")) << s->error();
            std::vector<json> badges;
            collect(s->tree(), "LabelMenuItem", badges);
            // A fatal check, since the next line taps the first badge and an empty vector has
            // none.
            ASSERT_FALSE(badges.empty());
            ASSERT_TRUE(s->run("tap " + centre(badges.front()) + "\nwait 0.3")) << s->error();
            shot(*s, "turn-picker");
        }
    resetLocalizedStringTable(); // the next test reads its own language
}

} // namespace
} // namespace yomineko::test
