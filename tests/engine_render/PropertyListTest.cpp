// Property lists nested deeper than any sheet or particle file needs (the parser recurses
// once per level: 200,000 levels crashed the game) are refused before parsing, with a line
// naming the file; the nesting of sound files, binary and XML, is counted right.

#include <string>

#include "RenderTestSupport.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/PropertyList.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using eng::PropertyList;

std::string xmlNested(int levels, const std::string& inner = "<string>x</string>") {
    std::string s = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i) s += "<array>";
    s += inner;
    for (int i = 0; i < levels; ++i) s += "</array>";
    return s + "</plist>\n";
}

// A binary property list of `levels` arrays, each holding the next; the last is empty.
// loopBack: the last holds the first instead.
std::string binaryNested(int levels, bool loopBack = false) {
    std::string s = "bplist00";
    std::vector<uint32_t> offsets;
    auto be = [&](uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (int i = 0; i < levels; ++i) {
        offsets.push_back(static_cast<uint32_t>(s.size()));
        const bool last = i == levels - 1;
        if (last && !loopBack) {
            s += '\xA0';
        } else {
            s += '\xA1';
            be(last ? 0 : static_cast<uint64_t>(i + 1), 4);
        }
    }
    const uint64_t table = s.size();
    for (uint32_t o : offsets) be(o, 4);
    s += std::string(6, '\0');
    s += '\x04'; // offset size
    s += '\x04'; // reference size
    be(static_cast<uint64_t>(levels), 8);
    be(0, 8);
    be(table, 8);
    return s;
}

struct DepthCase {
    const char* name;
    std::string bytes;
    int depth; // as counted, up to the limit + 1; -1 for a broken binary
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class Nesting : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Nesting, IsCountedUpToTheLimit) {
    const DepthCase& c = GetParam();
    EXPECT_EQ(PropertyList::nestingDepth(c.bytes.data(), c.bytes.size(), PropertyList::kMaxNesting), c.depth);
    const PropertyList doc(c.bytes.data(), c.bytes.size(), "case.plist");
    EXPECT_EQ(doc.root() != nullptr, c.depth >= 0 && c.depth <= PropertyList::kMaxNesting);
}

constexpr int kLimit = PropertyList::kMaxNesting;

INSTANTIATE_TEST_SUITE_P(
    Files, Nesting,
    ::testing::Values(DepthCase{"xmlFlat", xmlNested(0), 0}, DepthCase{"xmlThree", xmlNested(3), 3},
                      DepthCase{"xmlAtTheLimit", xmlNested(kLimit), kLimit},
                      DepthCase{"xmlOneBeyond", xmlNested(kLimit + 1), kLimit + 1},
                      DepthCase{"xmlEmptyArraysDoNotNest", xmlNested(2, "<array/><dict/><array />"), 2},
                      DepthCase{"xmlCommentedTagsDoNotCount", xmlNested(1, "<!-- <array><array> -->"), 1},
                      DepthCase{"xml200000", xmlNested(200000), kLimit + 1},
                      DepthCase{"binaryThree", binaryNested(3), 3},
                      DepthCase{"binaryAtTheLimit", binaryNested(kLimit), kLimit},
                      DepthCase{"binaryOneBeyond", binaryNested(kLimit + 1), kLimit + 1},
                      DepthCase{"binary200000", binaryNested(200000), kLimit + 1},
                      DepthCase{"binaryLoop", binaryNested(3, true), -1},
                      DepthCase{"binaryCutShort", binaryNested(3).substr(0, 20), -1}),
    [](const auto& info) { return std::string(info.param.name); });

class DeepFiles : public rendertest::RenderTest {};

TEST_F(DeepFiles, AreRefusedByEveryLoaderNamingTheFile) {
    const std::string xml = xmlNested(200000), binary = binaryNested(200000);
    auto& cache = eng::SpriteFrameCache::getInstance();
    EXPECT_EQ(cache.addSpriteFramesWithData(xml.data(), xml.size(), "deep-sheet.plist"), 0u);
    EXPECT_EQ(cache.addSpriteFramesWithData(binary.data(), binary.size(), "deep-binary-sheet.plist"), 0u);
    eng::RefPtr<eng::ParticleSystem> p(eng::ParticleSystem::createWithData(xml.data(), xml.size(), "deep-particle.plist"));
    for (const char* name : {"deep-sheet.plist", "deep-binary-sheet.plist", "deep-particle.plist"})
        EXPECT_TRUE(logged(std::string("property list ") + name + " nests deeper than 64 levels")) << name;
}

} // namespace
