// The parents' backups panel through the QA driver, on the screens the game is seen on:
// Back up writes a file that reads back and says where in full, every button takes a
// finger, a dropped file goes in as a new child or (after a dialog naming both children)
// over the current one, and a bad file is refused on the panel with nothing changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "game/common/ProgressFile.h"
#include "game/common/ProgressValues.h"
#include "game/family/BackupLayer.h"
#include "game/family/Family.h"
#include "hosts/headless/QaSession.h"
#include "tests/support/TestSupport.h"

namespace yomineko::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Screen {
    int width, height;
};
// Width over height runs from 0.75 (768 x 1024) down to about 0.46 (1080 x 2340), so the panel is
// laid out both nearly square and very tall.
constexpr Screen kScreens[] = {{640, 960}, {1080, 1920}, {768, 1024}, {1080, 2340}};

// The language is fixed to Japanese because the scripts find buttons by their Japanese labels and
// by picture names ending in _ja.
std::unique_ptr<qa::QaSession> session(const std::string& dataDir, const std::string& filesDir, Screen s) {
    qa::QaOptions o;
    o.frameWidth = s.width;
    o.frameHeight = s.height;
    o.dataDir = dataDir;
    o.filesDir = filesDir;
    o.resourceDir = YK_RESOURCE_DIR;
    o.language = "ja";
    return std::make_unique<qa::QaSession>(o);
}

// Adds matches to out, parent before children, without clearing it first. Every node must carry
// "type" and "children", since a const json lookup needs its key to exist.
void collect(const json& node, const std::string& type, std::vector<json>& out) {
    if (node["type"] == type) out.push_back(node);
    for (const json& c : node["children"]) collect(c, type, out);
}

// Gives "x y" as the driver's down and up commands take it: bounds [10, 20, 54, 64] become
// "32.000000 42.000000".
std::string centre(const json& node) {
    const json& b = node["bounds"];
    return std::to_string((b[0].get<double>() + b[2].get<double>()) / 2) + " " +
           std::to_string((b[1].get<double>() + b[3].get<double>()) / 2);
}

// Home, the door held open, the children's list, the backups panel.
void openBackups(qa::QaSession& s) {
    // A failed ASSERT leaves only this helper and the calling test goes on, which is why the first
    // test checks panelOf for null afterwards.
    ASSERT_TRUE(s.run("set whereFrom 2\nstart main\nwait 0.5")) << s.error();
    std::vector<json> doors;
    collect(s.tree(), "ParentsDoor", doors);
    ASSERT_EQ(doors.size(), 1u);
    const std::string at = centre(doors[0]);
    // The finger goes down and up on the same point with the wait between them, because the door
    // answers to a hold and not to a tap.
    ASSERT_TRUE(s.run("down " + at + "\nwait 2.1\nup " + at + "\nwait 1")) << s.error();
    ASSERT_TRUE(s.run("tap-text こども ▼\nframes 2\ntap-text バックアップ\nframes 2")) << s.error();
}

// Walks the running scene with its own stack and returns null when no panel is up. The scene keeps
// ownership, so ask again after each run instead of holding the pointer.
BackupLayer* panelOf(qa::QaSession& s) {
    std::vector<eng::Node*> todo = {s.runningScene()};
    while (!todo.empty()) {
        eng::Node* n = todo.back();
        todo.pop_back();
        if (!n) continue;
        if (auto* b = dynamic_cast<BackupLayer*>(n)) return b;
        for (eng::Node* c : n->getChildren()) todo.push_back(c);
    }
    return nullptr;
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BackupScreen, BackUpSaysWhereInFullAndEveryButtonTakesAFinger) {
    for (const Screen screen : kScreens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        SCOPED_TRACE(size);
        yktest::TempDir dir;
        auto s = session(dir.path() + "/data", dir.path() + "/Documents", screen);
        // Set before the backup is made, so that finding this value in the file proves it holds
        // real progress.
        ASSERT_TRUE(s->run("set question2-3 3")) << s->error();
        openBackups(*s);
        ASSERT_NE(panelOf(*s), nullptr);
        ASSERT_TRUE(s->run("tap-text 保存\nframes 1")) << s->error();
        const auto offers = s->eventsOf("file", "offer");
        ASSERT_EQ(offers.size(), 1u);
        const std::string path = offers[0].args[1];
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir.path() + "/Documents"));
        // The whole path must be in the status, not just the file name.
        EXPECT_NE(panelOf(*s)->status().find(path), std::string::npos) << panelOf(*s)->status();
        ProgressFile file;
        std::string why;
        ASSERT_EQ(ProgressFile::read(read(path), progressValueProblem, file, why), ProgressFile::Refusal::None) << why;
        EXPECT_NE(std::find(file.progress.begin(), file.progress.end(), eng::UserStore::Change{"question2-3", 3}),
                  file.progress.end());
        ASSERT_TRUE(s->run("screenshot " + std::string(YK_BINARY_DIR) + "/tests/progress_file/backup-" + size + ".png"));

        // Every button of the panel: at least 44 x 44 design points.
        std::vector<json> items;
        const json tree = s->tree();
        std::vector<json> panels;
        collect(tree, "BackupLayer", panels);
        ASSERT_EQ(panels.size(), 1u);
        // Searches below the panel only, so buttons elsewhere in the scene are not measured.
        collect(panels[0], "LabelMenuItem", items);
        // Without a minimum count, the loop below would pass on an empty list.
        ASSERT_GE(items.size(), 3u);
        for (const json& it : items) {
            const json& b = it["bounds"];
            EXPECT_GE(b[2].get<double>() - b[0].get<double>(), 44.0 - 1e-3) << it["children"][0]["text"];
            EXPECT_GE(b[3].get<double>() - b[1].get<double>(), 44.0 - 1e-3) << it["children"][0]["text"];
        }
    }
}

TEST(BackupScreen, ADroppedFileComesInAsANewChildOrOverTheCurrentOneAfterADialog) {
    yktest::TempDir dir;
    const std::string file = dir.path() + "/hana.yomineko";
    {
        // The block ends this session before the second one opens, as Family is read through
        // static calls that name no session.
        auto tablet = session(dir.path() + "/tablet", dir.path() + "/out", {640, 960});
        ASSERT_TRUE(tablet->run("set question5-5 2\nset review5_5_5_box 3\nlaunch\nframes 1\nexport " + file));
    }
    auto s = session(dir.path() + "/laptop", dir.path() + "/out", {640, 960});
    // This answer exists only on the laptop and question5-5 only in the file, so the two together
    // show whose progress is current.
    ASSERT_TRUE(s->run("set question1-1 1"));
    openBackups(*s);
    // A bad file first: said on the panel, nothing changed.
    std::string bad = read(file);
    // Flips the lowest bit of the middle byte, leaving the length as it was: in a 200-byte file,
    // byte 100 would go from 0x41 to 0x40.
    bad[bad.size() / 2] ^= 0x01;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the drop reads them.
    std::ofstream(dir.path() + "/bad.yomineko", std::ios::binary) << bad;
    ASSERT_TRUE(s->run("drop " + dir.path() + "/bad.yomineko")) << s->error();
    EXPECT_NE(panelOf(*s)->status().find("bad.yomineko"), std::string::npos) << panelOf(*s)->status();
    EXPECT_EQ(Family::children().size(), 1u);

    ASSERT_TRUE(s->run("drop " + file + "\ntap-text 新しい子どもとして追加\nframes 1")) << s->error();
    ASSERT_EQ(Family::children().size(), 2u);
    EXPECT_NE(panelOf(*s)->status().find(Family::children()[1].name), std::string::npos);
    EXPECT_EQ(s->key("question1-1"), 1) << "the child playing keeps their progress";

    // Over the current child: the dialog names both, No keeps everything, Yes replaces.
    ASSERT_TRUE(s->run("drop " + file + "\ntap-text 置き換える：こども 1\nframes 1")) << s->error();
    std::vector<json> labels;
    collect(s->tree(), "Label", labels);
    bool named = false;
    // The type is checked first because get<std::string> throws on anything else. Both sides of
    // the arrow read the same, as the two children share a name.
    for (const json& l : labels)
        if (l["text"].is_string() && l["text"].get<std::string>().find("こども 1 ← こども 1") != std::string::npos) named = true;
    EXPECT_TRUE(named) << "the dialog names both children";
    ASSERT_TRUE(s->run("tap-picture util/btn_no_ja.png\nframes 2"));
    EXPECT_EQ(s->key("question1-1"), 1);
    // No second drop is needed: after No the panel still offers the same file.
    ASSERT_TRUE(s->run("tap-text 置き換える：こども 1\nframes 1\ntap-picture util/btn_yes_ja.png\nwait 1")) << s->error();
    // Back to 0 because the file replaces the progress and does not merge with it.
    EXPECT_EQ(s->key("question1-1"), 0);
    EXPECT_EQ(s->key("question5-5"), 2);
    EXPECT_EQ(Family::children().size(), 2u);
}

TEST(BackupScreen, FilesAreTakenOnlyInTheParentsArea) {
    yktest::TempDir dir;
    const std::string file = dir.path() + "/a.yomineko";
    auto s = session(dir.path() + "/data", dir.path() + "/out", {640, 960});
    // The file is a real export, so the refusal can only come from the screen it is dropped on.
    ASSERT_TRUE(s->run("set whereFrom 2\nstart main\nwait 0.5\nexport " + file)) << s->error();
    // Here the command itself fails, whereas a bad file dropped on the panel lets run succeed and
    // is reported in the status.
    EXPECT_FALSE(s->run("drop " + file));
    EXPECT_NE(s->error().find("nothing on screen takes a file"), std::string::npos) << s->error();
    EXPECT_EQ(Family::children().size(), 1u);
}

} // namespace
} // namespace yomineko::test
