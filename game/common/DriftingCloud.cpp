/*
 * Creates the sky's clouds, both the first few and the rare later ones, through addDriftingCloud.
 * Each cloud carries its own move and removal as actions, so the scene need not keep track of it.
 */
#include "game/common/DriftingCloud.h"

#include "engine/action/InstantActions.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Random.h"
#include "engine/base/StringFormat.h"
#include "engine/scene/Sprite.h"

namespace yomineko {

namespace {
constexpr float kEntry = 100.f;          // right of the starting x
constexpr float kExitX = -100.f;
constexpr float kCrossingSeconds = 100.f;
constexpr int kStartingClouds = 3;
constexpr int kStartRange = 700;         // starting x 0 to this - 1
constexpr int kChance = 2000;            // one in this per frame
} // namespace

eng::Sprite* addDriftingCloud(eng::Node* parent, int x, float top, const CloudSky& sky) {
    auto* cloud = eng::Sprite::create(eng::format(kCloudFormat, eng::Random::rand() % kCloudKinds + 1));
    // The drop is a remainder, so dropRange must be above 0; a range of 50 lowers the cloud by 0
    // to 49 points.
    const int drop = eng::Random::rand() % sky.dropRange;
    const float y = top - static_cast<float>(drop) + sky.topShift;
    cloud->setPosition(static_cast<float>(x) + kEntry, y);
    parent->addChild(cloud, sky.z);
    // The crossing time is fixed, so speed depends on the start: from x = 320 a cloud covers 520
    // points in 100 s, from x = 0 only 200.
    cloud->runAction(eng::Sequence::create(eng::MoveTo::create(kCrossingSeconds, eng::Vec2(kExitX, y)),
                                           eng::RemoveSelf::create()));
    return cloud;
}

void addStartingClouds(eng::Node* parent, float top, const CloudSky& sky) {
    for (int i = 0; i < kStartingClouds; ++i) addDriftingCloud(parent, eng::Random::rand() % kStartRange, top, sky);
}

void maybeAddCloud(eng::Node* parent, int width, float top, const CloudSky& sky) {
    if (eng::Random::rand() % kChance == 0) addDriftingCloud(parent, width, top, sky);
}

} // namespace yomineko
