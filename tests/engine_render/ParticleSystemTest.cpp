/*
 * Feeds the particle system small property-list files and checks how many particles live, when
 * emission stops, and which pixels light up. Each test writes its picture and particle file before
 * creating the system, because the system is created from that file by name. Most start from one
 * shared set of values and change only the keys they are about. Time advances by calling update
 * directly in fixed steps, with a seeded random source, so results repeat. Tests that look at
 * colour then draw one frame and read its pixels back.
 */
#include <cmath>
#include <map>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include "RenderTestSupport.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"

namespace {

using rendertest::describe;

// Each value must already carry its own tags, as real() gives, because it is pasted in as it
// stands and nothing is escaped.
std::string plistOf(const std::map<std::string, std::string>& values) {
    std::string body;
    for (auto& [k, v] : values) body += "<key>" + k + "</key>" + v;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// std::to_string writes fixed notation with six decimals: 0.001 becomes 0.001000, and 1e30 is
// spelled out in digits with no exponent.
std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }

// The base values: 50 particles living exactly 1 s, so 50 are born a second and the 0.5 s burst
// makes about 25. With the listed variances at zero they all leave straight up at speed 100,
// shrinking from 16 to 4 while yellow fades to transparent red. Tests that need an endless stream
// set the duration to -1.
std::map<std::string, std::string> gravityBurst() {
    return {{"emitterType", real(0)},          {"maxParticles", real(50)},        {"duration", real(0.5)},
            {"particleLifespan", real(1.0)},   {"particleLifespanVariance", real(0)},
            {"angle", real(90)},               {"angleVariance", real(0)},        {"speed", real(100)},
            {"speedVariance", real(0)},        {"gravityx", real(0)},             {"gravityy", real(-50)},
            {"startParticleSize", real(16)},   {"finishParticleSize", real(4)},
            {"startColorRed", real(1)},        {"startColorGreen", real(1)},      {"startColorBlue", real(0)},
            {"startColorAlpha", real(1)},      {"finishColorRed", real(1)},       {"finishColorGreen", real(0)},
            {"finishColorBlue", real(0)},      {"finishColorAlpha", real(0)},
            {"blendFuncSource", real(770)},    {"blendFuncDestination", real(1)},
            {"textureFileName", "<string>spark.png</string>"}};
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes. Missing bytes count as
// zero and their places become '='. The single byte 0xFF gives indexes 63 and 48, so the result is
// "/w==".
std::string base64(const std::vector<unsigned char>& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        unsigned n = in[i] << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
        out += a[n >> 18 & 63];
        out += a[n >> 12 & 63];
        out += i + 1 < in.size() ? a[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? a[n & 63] : '=';
    }
    return out;
}

std::vector<unsigned char> gzip(const std::vector<unsigned char>& in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The buffer holds the worst case up front, so a single deflate call with Z_FINISH can write
    // the whole stream; the unused tail is cut off afterwards.
    std::vector<unsigned char> out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

class Particles : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The same seed for each test keeps its random draws the same whichever tests ran before
        // it.
        eng::Random::install(std::make_unique<eng::SeededRandom>(7));
    }
    void TearDown() override {
        eng::Random::install(nullptr);
        RenderTest::TearDown();
    }
    static void run(eng::ParticleSystem* p, float seconds) {
        // Only this system is stepped, not the tree around it. The sum of float steps can fall
        // just short of the limit and add one more step, which is one reason the counts are
        // checked with a tolerance.
        for (float t = 0; t < seconds; t += 1.f / 60) p->update(1.f / 60);
    }
};

TEST_F(Particles, GravityModeEmitsStopsAndRemovesItself) {
    writePng("spark.png", 8, 8, eng::Color4B(255, 255, 255, 255));
    writeFile("burst.plist", plistOf(gravityBurst()));
    eng::RefPtr<eng::Node> parent(eng::Node::create());
    // Held here as well as by the parent, so the system can still be asked for its count and
    // parent after it has removed itself.
    eng::RefPtr<eng::ParticleSystem> p(eng::ParticleSystem::create("burst.plist"));
    parent->addChild(p.get());
    p->setPosition(100, 100);
    p->resetSystem();
    p->setAutoRemoveOnFinish(true);
    EXPECT_TRUE(p->isActive());
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    run(p.get(), 0.25f);
    // 50 particles over one life of 1 s: about 12 in a quarter second.
    EXPECT_NEAR(p->getParticleCount(), 12, 2);
    // Now at about 0.75 s, past the 0.5 s of emission, but the particles born are still within
    // their 1 s life, so the system must stay attached.
    run(p.get(), 0.5f);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParent(), parent.get());
    // The last particle is born by about 0.5 s and gone by about 1.5 s; this run ends near 1.95 s.
    run(p.get(), 1.2f);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(Particles, ParticlesRiseAndDrawAdditively) {
    writePng("spark.png", 8, 8, eng::Color4B(255, 255, 255, 255));
    auto values = gravityBurst();
    values["duration"] = real(-1);
    values["gravityy"] = real(0);
    writeFile("up.plist", plistOf(values));
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 100, 255), 320, 480));
    eng::ParticleSystem* p = eng::ParticleSystem::create("up.plist");
    root->addChild(p);
    p->setPosition(160, 100);
    p->resetSystem();
    // Three lifetimes, long enough for births and deaths to balance at the full 50.
    run(p, 3.f);
    EXPECT_TRUE(p->isActive()); // endless
    EXPECT_NEAR(p->getParticleCount(), 50, 2);
    drawFrame(root.get(), 320, 480);
    // Speed 100 upwards: the stream reaches y = 100 .. 200; nothing below the emitter.
    unsigned mid = pixel(160, 480 - 150);
    // The top byte is red and the third is blue. At y = 150 a particle is halfway through its
    // life, with alpha near 0.5, so even one of them adds about 127 of red.
    EXPECT_GT(int(mid >> 24), 100) << describe(mid);
    EXPECT_GE(int((mid >> 8) & 255), 100) << "additive keeps the blue below: " << describe(mid);
    EXPECT_TRUE(near(pixel(160, 480 - 60), eng::Color4B(0, 0, 100, 255))) << describe(pixel(160, 420));
}

TEST_F(Particles, RadiusModeCirclesTheEmitter) {
    writePng("spark.png", 8, 8, eng::Color4B(255, 255, 255, 255));
    auto values = gravityBurst();
    values["emitterType"] = real(1);
    // With both radii equal, the distance from the emitter stays at 50 for a particle's whole
    // life.
    values["maxRadius"] = real(50);
    values["minRadius"] = real(50);
    values["rotatePerSecond"] = real(90);
    values["duration"] = real(-1);
    writeFile("ring.plist", plistOf(values));
    eng::RefPtr<eng::Node> parent(eng::Node::create());
    eng::ParticleSystem* p = eng::ParticleSystem::create("ring.plist");
    parent->addChild(p);
    p->setPosition(160, 240);
    p->resetSystem();
    run(p, 0.5f);
    ASSERT_GT(p->getParticleCount(), 0u);
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 0, 255), 320, 480));
    // The live particles move along with the system into a tree that has a black backdrop to
    // measure against.
    parent->removeChild(p, false);
    root->addChild(p);
    drawFrame(root.get(), 320, 480);
    // Nothing at the centre; light on the ring's left side (angle 90 turns from below).
    EXPECT_TRUE(near(pixel(160, 240), eng::Color4B(0, 0, 0, 255))) << describe(pixel(160, 240));
    int lit = 0;
    // The emitter is at mid-height, so distances from it come out the same whether y counts up or
    // down. A new particle is 16 across, and its corner reaches about 11 from its centre, hence
    // the tolerance of 14 around the radius.
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 320; x += 2) {
            unsigned px = pixel(x, y);
            if ((px >> 24) > 60) {
                float d = std::hypot(x - 160.f, y - 240.f);
                EXPECT_NEAR(d, 50, 14) << x << "," << y;
                ++lit;
            }
        }
    // Without this an empty frame would pass, since the loop checks distances only for lit pixels.
    EXPECT_GT(lit, 10);
}

TEST_F(Particles, EmbeddedGzippedTexture) {
    std::string png = writePng("tmp.png", 8, 8, eng::Color4B(0, 255, 0, 255));
    SDL_RWops* rw = SDL_RWFromFile(png.c_str(), "rb");
    std::vector<unsigned char> bytes(static_cast<size_t>(SDL_RWsize(rw)));
    SDL_RWread(rw, bytes.data(), 1, bytes.size());
    SDL_RWclose(rw);
    // With the file gone, and no embedded.png ever written, the picture can come only from the
    // data inside the particle file.
    std::remove(png.c_str());
    auto values = gravityBurst();
    values["textureFileName"] = "<string>embedded.png</string>";
    values["textureImageData"] = "<string>" + base64(gzip(bytes)) + "</string>";
    values["blendFuncDestination"] = real(771);
    // Together with the finish colours below, this makes the tint opaque white from birth to
    // death, so the green of the picture shows unchanged.
    values["startColorBlue"] = real(1);
    values["finishColorAlpha"] = real(1);
    values["finishColorGreen"] = real(1);
    values["finishColorBlue"] = real(1);
    values["duration"] = real(-1);
    writeFile("embedded.plist", plistOf(values));
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 0, 255), 320, 480));
    eng::ParticleSystem* p = eng::ParticleSystem::create("embedded.plist");
    root->addChild(p);
    p->setPosition(160, 100);
    p->resetSystem();
    run(p, 1.f);
    drawFrame(root.get(), 320, 480);
    // Gravity is still -50 here: after 0.45 s a particle has risen 45 - 5 = 40, which puts it at y
    // = 140.
    unsigned mid = pixel(160, 480 - 140);
    EXPECT_TRUE(near(mid, eng::Color4B(0, 255, 0, 255), 30)) << describe(mid);
}

// The changes are laid over the base values, and maxCount is the most particles allowed alive
// afterwards. The label also becomes part of the test's name, so it must be unique and use only
// letters, digits and underscores.
struct Absurd {
    const char* label;
    std::map<std::string, std::string> changes;
    unsigned maxCount;
};

class AbsurdParticles : public Particles, public ::testing::WithParamInterface<Absurd> {};

TEST_P(AbsurdParticles, AreClampedWithALogLine) {
    writePng("spark.png", 8, 8, eng::Color4B(255, 255, 255, 255));
    auto values = gravityBurst();
    for (auto& [k, v] : GetParam().changes) values[k] = v;
    writeFile("odd.plist", plistOf(values));
    eng::RefPtr<eng::Node> root(eng::Node::create());
    eng::ParticleSystem* p = eng::ParticleSystem::create("odd.plist");
    root->addChild(p);
    p->resetSystem();
    run(p, 0.5f);
    EXPECT_LE(p->getParticleCount(), GetParam().maxCount);
    EXPECT_TRUE(logged("clamped")) << GetParam().label;
    // No pixel is checked; the frame only has to be drawn to its end with such values.
    drawFrame(root.get(), 320, 480);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AbsurdParticles,
    ::testing::Values(Absurd{"negative_count", {{"maxParticles", real(-5)}}, 0},
                      Absurd{"million", {{"maxParticles", real(1e6)}, {"particleLifespan", real(0.001)}}, 10000},
                      Absurd{"nan_speed", {{"speed", "<string>nan</string>"}, {"angle", "<string>inf</string>"}}, 50},
                      Absurd{"huge_sizes", {{"startParticleSize", real(1e9)}, {"speed", real(1e30)}}, 50}),
    [](const ::testing::TestParamInfo<Absurd>& info) { return std::string(info.param.label); });

// A particle file naming its picture up and out of the resource tree, or by an absolute
// path, draws nothing with it, even where such a file exists; the embedded copy still serves.
TEST_F(Particles, PictureNamesOutsideTheResourceTreeAreRefused) {
    const std::string spark = writePng("spark.png", 8, 8, eng::Color4B(255, 255, 255, 255));
    // The particle file sits in fx, so from there "../spark.png" leads to the picture just
    // written, and the second name is that picture's full path. A dark frame therefore can't be
    // put down to a missing file.
    for (const std::string& name : {std::string("../spark.png"), spark}) {
        auto values = gravityBurst();
        values["textureFileName"] = "<string>" + name + "</string>";
        values["duration"] = real(-1);
        writeFile("fx/burst.plist", plistOf(values));
        // Otherwise the line logged for the first name would satisfy the check for the second.
        log_->lines.clear();
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 0, 255), 320, 480));
        eng::ParticleSystem* p = eng::ParticleSystem::create("fx/burst.plist");
        root->addChild(p);
        p->setPosition(160, 100);
        p->resetSystem();
        run(p, 1.f);
        drawFrame(root.get(), 320, 480);
        int lit = 0;
        // The shift drops alpha, so the opaque black backdrop counts as unlit.
        for (int y = 0; y < 480; y += 4)
            for (int x = 0; x < 320; x += 4) lit += (pixel(x, y) >> 8 & 0xFFFFFF) != 0;
        EXPECT_EQ(lit, 0) << name;
        EXPECT_TRUE(logged("outside the resource tree")) << name;
        // The second name must not find a picture left in the cache by the first.
        eng::TextureCache::getInstance().removeAll();
    }
}

TEST_F(Particles, MissingOrDamagedFileGivesAnInactiveSystem) {
    // Cut off in the middle of a value. The other name, absent.plist, is never written; both must
    // still give a usable object that emits nothing and a log line naming the file.
    writeFile("broken.plist", "<?xml version=\"1.0\"?><plist><dict><key>maxParticles</key><real>5");
    for (const char* name : {"broken.plist", "absent.plist"}) {
        eng::RefPtr<eng::ParticleSystem> p(eng::ParticleSystem::create(name));
        ASSERT_TRUE(p);
        p->resetSystem();
        run(p.get(), 0.2f);
        EXPECT_FALSE(p->isActive()) << name;
        EXPECT_EQ(p->getParticleCount(), 0u);
        EXPECT_TRUE(logged(name)) << name;
    }
}

TEST_F(Particles, ResetStartsAgainFromZero) {
    writePng("spark.png", 8, 8, eng::Color4B(255, 255, 255, 255));
    writeFile("burst.plist", plistOf(gravityBurst()));
    eng::RefPtr<eng::ParticleSystem> p(eng::ParticleSystem::create("burst.plist"));
    p->resetSystem();
    // Emission ended at 0.5 s, but the particles born so far are all younger than 1 s. The zero
    // count after the second reset therefore shows that live particles are dropped too.
    run(p.get(), 0.8f);
    EXPECT_FALSE(p->isActive());
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0u);
    run(p.get(), 0.1f);
    EXPECT_GT(p->getParticleCount(), 0u);
}

} // namespace
