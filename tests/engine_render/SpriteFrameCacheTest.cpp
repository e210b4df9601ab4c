/*
 * Builds small sprite sheets in the test's resource root and checks what the sprite frame cache
 * makes of them. String helpers put together property lists in two layouts, numbered format 2 and
 * 3, and the fixture paints the matching picture, so each plist rectangle must agree with the
 * pixels painted there. Good sheets are loaded, looked up by frame name and in part drawn and
 * probed pixel by pixel. Bad sheets must add no frame and leave a log line, which the tests find
 * by searching the captured log. Pictures count two pixels to a point, so sizes read back in
 * points are half those written in the plist.
 */
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

#include "RenderTestSupport.h"
#include "engine/action/Animation.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"

namespace {

using rendertest::describe;

constexpr eng::Color4B kRed{220, 0, 0, 255};
constexpr eng::Color4B kBlue{0, 0, 220, 255};

// Both arguments are pasted in unescaped, so names must be free of XML's special characters. An
// empty framesXml leaves a bare <dict></dict> as the frames entry, which one of the bad sheets
// searches for and replaces.
std::string plistOf(const std::string& framesXml, const std::string& metaXml) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>frames</key><dict>" + framesXml +
           "</dict><key>metadata</key><dict>" + metaXml + "</dict></dict></plist>\n";
}

// The rect gives the corner in the sheet and the size of the upright picture, also for a turned
// frame: {{32,0},{20,10}} with rotated set covers 10 x 20 pixels of the sheet, x 32 to 41 and y 0
// to 19. The sourceColorRect is the same for each frame; trimming is expressed through the offset
// and sourceSize alone.
std::string frameV2(const std::string& name, const std::string& rect, bool rotated, const std::string& offset,
                    const std::string& sourceSize) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" +
           offset + "</string><key>rotated</key><" + (rotated ? "true" : "false") +
           "/><key>sourceColorRect</key><string>{{0,0},{20,10}}</string><key>sourceSize</key><string>" + sourceSize +
           "</string></dict>";
}

// Carries the same facts as the format 2 entry under other keys, with textureRect and
// textureRotated in place of frame and rotated. The offset is fixed at zero, so sourceSize is the
// only sign of trimming here.
std::string frameV3(const std::string& name, const std::string& rect, bool rotated, const std::string& sourceSize) {
    return "<key>" + name + "</key><dict><key>aliases</key><array/><key>spriteOffset</key><string>{0,0}</string>"
           "<key>spriteSize</key><string>{20,10}</string><key>spriteSourceSize</key><string>" + sourceSize +
           "</string><key>textureRect</key><string>" + rect + "</string><key>textureRotated</key><" +
           (rotated ? "true" : "false") + "/></dict>";
}

// The number must match the helper that wrote the frames: 2 with frameV2, 3 with frameV3.
std::string meta(int format, const std::string& texture) {
    return "<key>format</key><integer>" + std::to_string(format) + "</integer><key>textureFileName</key><string>" +
           texture + "</string>";
}

class SpriteSheets : public rendertest::RenderTest {
protected:
    // 64 x 32 sheet: at (0,0) a 20 x 10 picture, red over blue; at (32,0) the same picture
    // turned a quarter clockwise (10 wide, 20 tall: red on the right, blue on the left).
    void writeSheet(const std::string& name) {
        // A new SDL surface starts zeroed, so whatever the four fills leave uncovered stays clear.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
        auto fill = [&](int x, int y, int w, int h, eng::Color4B c) {
            SDL_Rect r{x, y, w, h};
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        };
        fill(0, 0, 20, 5, kRed);
        fill(0, 5, 20, 5, kBlue);
        fill(32, 0, 5, 20, kBlue);
        fill(37, 0, 5, 20, kRed);
        std::string path = root_ + "/" + name;
        // Saving a PNG does not create folders, so a name such as anime/sheet.png needs its folder
        // made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
    }

    // Draws the named frame large over black and probes it; the frame must already be in the
    // cache. The view is one pixel a point, so the 80 x 40 sprite centred at (160, 240) covers x
    // 120 to 200 and y 220 to 260, with the colours meeting at y 240. Hence 230 is red, 250 blue
    // and 265 background. A turned frame drawn without being turned back would show blue and red
    // side by side and fail.
    void expectRedOverBlue(const std::string& frameName) {
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 0, 255), 320, 480));
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frameName);
        s->setScale(8.f); // 80 x 40 points
        s->setPosition(160, 240);
        root->addChild(s);
        drawFrame(root.get(), 320, 480);
        EXPECT_TRUE(near(pixel(160, 230), kRed)) << frameName << " top " << describe(pixel(160, 230));
        EXPECT_TRUE(near(pixel(160, 250), kBlue)) << frameName << " bottom " << describe(pixel(160, 250));
        EXPECT_TRUE(near(pixel(125, 230), kRed)) << frameName << " left " << describe(pixel(125, 230));
        // Five pixels below the sprite's edge: a frame drawn too tall, such as one with width and
        // height swapped, would reach this point.
        EXPECT_TRUE(near(pixel(160, 265), eng::Color4B(0, 0, 0, 255))) << frameName << " below";
    }
};

TEST_F(SpriteSheets, Format2FramesPlainRotatedAndTrimmed) {
    writeSheet("sheet.png");
    writeFile("cat.plist", plistOf(frameV2("plain.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}") +
                                       frameV2("turned.png", "{{32,0},{20,10}}", true, "{0,0}", "{20,10}") +
                                       frameV2("trimmed.png", "{{0,0},{20,10}}", false, "{2,-1}", "{40,30}"),
                                   meta(2, "sheet.png")));
    auto& cache = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("cat.plist"));
    ASSERT_TRUE(cache.hasFrame("turned.png"));
    eng::SpriteFrame* turned = cache.getSpriteFrameByName("turned.png");
    EXPECT_TRUE(turned->isRotated());
    // The size stays 20 x 10 as written, not swapped to the 10 x 20 the frame covers in the sheet.
    EXPECT_EQ(turned->getRectInPixels(), eng::Rect(32, 0, 20, 10));
    eng::SpriteFrame* trimmed = cache.getSpriteFrameByName("trimmed.png");
    // The 40 x 30 pixel source size comes back in points, while the offset below is read in pixels
    // and so keeps the plist's numbers.
    EXPECT_EQ(trimmed->getOriginalSize(), eng::Size(20, 15));
    EXPECT_EQ(trimmed->getOffsetInPixels(), eng::Vec2(2, -1));
    eng::RefPtr<eng::Sprite> sprite(eng::Sprite::createWithSpriteFrameName("trimmed.png"));
    EXPECT_EQ(sprite->getContentSize(), eng::Size(20, 15));
    expectRedOverBlue("plain.png");
    expectRedOverBlue("turned.png");
    // Loading the same file again adds nothing and reads nothing.
    EXPECT_FALSE(cache.addSpriteFramesWithFile("cat.plist"));
}

TEST_F(SpriteSheets, Format3TextureRectLayout) {
    writeSheet("sheet3.png");
    writeFile("cat3.plist", plistOf(frameV3("plain3.png", "{{0,0},{20,10}}", false, "{20,10}") +
                                        frameV3("turned3.png", "{{32,0},{20,10}}", true, "{24,12}"),
                                    meta(3, "sheet3.png")));
    auto& cache = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("cat3.plist"));
    // The source size {24,12} halved to points.
    EXPECT_EQ(cache.getSpriteFrameByName("turned3.png")->getOriginalSize(), eng::Size(12, 6));
    expectRedOverBlue("plain3.png");
}

TEST_F(SpriteSheets, TextureIsFoundNextToThePlist) {
    writeSheet("anime/sheet.png");
    writeFile("anime/cat.plist", plistOf(frameV2("a.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}"),
                                         meta(2, "sheet.png")));
    // The plist is then asked for by its bare name, and the picture exists only in the anime
    // folder, so the load succeeds only if that folder is looked in for both.
    eng::FileUtils::getInstance().addSearchPath("anime");
    EXPECT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("cat.plist"));
}

struct BadSheet {
    const char* label;
    std::string body;
    const char* logFragment;
};

class BadSheets : public SpriteSheets, public ::testing::WithParamInterface<BadSheet> {};

// Loads the same bad sheet twice and counts matching log lines over both calls, so a second
// complaint about the same file fails as surely as silence does.
TEST_P(BadSheets, AddNothingAndLogOnce) {
    writeSheet("sheet.png");
    writeFile("bad.plist", GetParam().body);
    auto& cache = eng::SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache.addSpriteFramesWithFile("bad.plist"));
    EXPECT_FALSE(cache.addSpriteFramesWithFile("bad.plist"));
    EXPECT_FALSE(cache.hasFrame("x.png"));
    int lines = 0;
    for (auto& l : log_->lines)
        if (l.text.find(GetParam().logFragment) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1) << GetParam().label;
}

// A sound sheet whose first half serves as the truncated case, ending with its tags still open.
const std::string kGood = plistOf(frameV2("x.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}"), meta(2, "sheet.png"));

// The replaced 13 characters are the length of <dict></dict>, whose first match is the frames
// entry. The outside rect starts at x 60 and is 20 wide, so it ends at 80 on a sheet 64 wide.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSheets,
    ::testing::Values(
        BadSheet{"missing texture",
                 plistOf(frameV2("x.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}"), meta(2, "gone.png")),
                 "gone.png missing"},
        BadSheet{"truncated", kGood.substr(0, kGood.size() / 2), "bad.plist"},
        BadSheet{"not a plist", "\x01\x02 this is not xml", "bad.plist"},
        BadSheet{"empty", "", "bad.plist"},
        BadSheet{"frames not a dict", plistOf("", meta(2, "sheet.png")).replace(
                     plistOf("", meta(2, "sheet.png")).find("<dict></dict>"), 13, "<string>x</string>"),
                 "has no frames"},
        BadSheet{"rect outside the picture",
                 plistOf(frameV2("x.png", "{{60,0},{20,10}}", false, "{0,0}", "{20,10}"), meta(2, "sheet.png")),
                 "damaged frame"},
        BadSheet{"unreadable rect",
                 plistOf(frameV2("x.png", "{{0,0},{nan,10}}", false, "{0,0}", "{20,10}"), meta(2, "sheet.png")),
                 "damaged frame"}),
    [](const ::testing::TestParamInfo<BadSheet>& info) {
        std::string n = info.param.label;
        // GoogleTest takes only letters, digits and underscores in a parameter's name, and names
        // must stay distinct after the swap. The cast keeps negative chars out of isalnum, where
        // they are undefined.
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// A sheet from outside naming a picture up and out of the resource tree, or by an absolute
// path, loads nothing from there, even where such a file exists.
TEST_F(SpriteSheets, PictureNamesOutsideTheResourceTreeAreRefused) {
    writeSheet("sheet.png");
    // Seen from the plist's folder sub, both climbing names lead to the real sheet.png in the
    // root, and the absolute path names it directly, so a refusal cannot be mistaken for a picture
    // that isn't there.
    const std::string names[] = {"../sheet.png", "anime/../../sheet.png", root_ + "/sheet.png"};
    int n = 0;
    for (const std::string& name : names) {
        // A new plist and frame name for each pass keep the cache's memory of an earlier one out
        // of the result.
        const std::string plist = "sub/climb" + std::to_string(++n) + ".plist";
        writeFile(plist, plistOf(frameV2("up" + std::to_string(n) + ".png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}"),
                                 meta(2, name)));
        // Emptied so that the refusal logged for the previous name cannot satisfy this pass.
        log_->lines.clear();
        EXPECT_FALSE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(plist)) << name;
        EXPECT_FALSE(eng::SpriteFrameCache::getInstance().hasFrame("up" + std::to_string(n) + ".png")) << name;
        EXPECT_TRUE(logged("outside the resource tree")) << name;
    }
}

TEST_F(SpriteSheets, UnknownFrameIsLoggedOnceAndGivesAnEmptySprite) {
    auto& cache = eng::SpriteFrameCache::getInstance();
    EXPECT_EQ(cache.getSpriteFrameByName("ghost.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("ghost.png"), nullptr);
    // A third lookup of the same name, this time through the sprite, which must still be created,
    // with no size, and add no second log line.
    eng::RefPtr<eng::Sprite> s(eng::Sprite::createWithSpriteFrameName("ghost.png"));
    EXPECT_EQ(s->getContentSize(), eng::Size::ZERO);
    int lines = 0;
    for (auto& l : log_->lines)
        if (l.text.find("ghost.png") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(SpriteSheets, AnimationsFromCachedFramesAndFromFiles) {
    writeSheet("sheet.png");
    writePng("solo.png", 8, 8, kRed);
    writeFile("cat.plist", plistOf(frameV2("f1.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}") +
                                       frameV2("f2.png", "{{32,0},{20,10}}", true, "{0,0}", "{20,10}"),
                                   meta(2, "sheet.png")));
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("cat.plist");
    eng::RefPtr<eng::Animation> anim(eng::Animation::create());
    anim->addSpriteFrameWithName("f1.png");
    anim->addSpriteFrameWithName("nope.png"); // skipped
    anim->addSpriteFrameWithName("f2.png");
    anim->addSpriteFrameWithFile("solo.png");
    anim->addSpriteFrameWithFile("missing.png"); // skipped
    anim->setDelayPerUnit(0.1f);
    // Five additions, two of them skipped, leave f1, f2 and solo in that order; at 0.1 seconds
    // each they last 0.3. The check stops the test before index 2 is read from a shorter list.
    ASSERT_EQ(anim->getFrames().size(), 3u);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.3f);
    eng::RefPtr<eng::Sprite> s(eng::Sprite::create());
    s->setSpriteFrame(anim->getFrames()[2].get());
    // Taking the frame gives the sprite, created without a picture, the frame's size: 8 x 8
    // pixels, so 4 x 4 points.
    EXPECT_EQ(s->getContentSize(), eng::Size(4, 4));
}

} // namespace
