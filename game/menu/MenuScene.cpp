#include "game/menu/MenuScene.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/platform/Calendar.h"
#include "game/common/Buttons.h"
#include "game/common/ClearChild.h"
#include "game/common/Curriculum.h"
#include "game/common/DriftingCloud.h"
#include "game/common/NativeLauncher.h"
#include "game/common/Routes.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "game/common/ScreenClass.h"
#include "game/common/SelectedGrade.h"
#include "game/common/WhereFrom.h"
#include "game/content/Language.h"
#include "game/content/LocalizedString.h"
#include "game/family/TurnTag.h"
#include "game/menu/PlatePlan.h"
#include "game/menu/Sunburst.h"
#include "game/overlays/ModalLayer.h"
#include "game/review/ReviewRecords.h"

namespace yomineko {

namespace {

using eng::Vec2;

// ---------------------------------------------------------------- screen
// The screen class (ScreenClass.h) moves the top row and plate by its topOffset, the
// bottom row and drill path by its bottomOffset.
constexpr float kPathHeightUnit = 568.f;  // heightRatio = H / this

constexpr const char* kMusic = "bgm_2.mp3";

// ---------------------------------------------------------------- makeInterface
constexpr const char* kBackground = "back1.png";
constexpr int kBackgroundZ = 0;

constexpr CloudSky kSky{150, 0.f, 50};   // clouds up to 150 points under the top, z 50

constexpr const char* kBackButton = "btn_back.png";
constexpr float kBackX = 7.f, kBackNarrowX = 35.f;    // + half its width
constexpr float kTopRowDrop = 50.f;                     // + half the back button's height
constexpr float kBackNarrowDrop = 8.f;                  // narrow: + topOffset / 5
constexpr float kBackNarrowOffsetShare = 5.f;
constexpr int kBackMenuZ = 100;

constexpr const char* kGradeTitleFormat = "menu%d.png";
constexpr float kGradeTitleScale = 0.8f;
constexpr int kGradeTitleZ = 149;
constexpr float kTurnTagFontSize = 11.f, kTurnTagGap = 2.f;   // whose turn, under the title

constexpr const char* kGround = "brock.png";
constexpr float kGroundNarrowShift = 30.f;
constexpr int kGroundZ = 161;

constexpr const char* kCornerCat = "nekoanime2_00.png";
constexpr Vec2 kCornerCatAt(65.f, 85.f); // minus bottomOffset on both axes
constexpr const char* kCornerCatFrameFormat = "nekoanime2_0%d.png";
constexpr int kCornerCatFrames = 6;
constexpr float kCornerCatFrameTime = 0.2f;
// One round lasts 6 x 0.2 = 1.2 seconds, so this many rounds never run out in practice.
constexpr unsigned kCornerCatLoops = UINT32_MAX;
constexpr int kCornerCatZ = 160;

constexpr const char* kBalloon = "hukidashi_2.png";
constexpr Vec2 kBalloonAt(155.f, 123.f); // x - half its width, y - its height, both - bottomOffset
constexpr int kBalloonZ = 250;

constexpr const char* kHand = "hand-down.png";
constexpr float kHandStartX = 25.f;
constexpr float kHandStartDrop = 160.f; // below the top, + its height + 5 - topOffset
constexpr float kHandLift = 5.f;
constexpr float kHandDip = -10.f;
constexpr float kHandBobTime = 0.5f;
constexpr float kHandShift = -20.f;
constexpr int kHandZ = 210;

constexpr const char* kBalloonStartText = "その調子だにゃ!";
constexpr const char* kBalloonFont = "BRONSAFONT_B.ttf";
constexpr float kBalloonFontSize = 10.f;
constexpr Vec2 kBalloonTextAt(159.f, 103.f); // minus half its size, minus bottomOffset
constexpr eng::Color4B kBalloonTextColor(61, 27, 15, 255);

// Review button: bottom right, on the grass above the ground strip and below the balloon
// and drill 30 on every screen shape; the badge carries today's due words of the grade.
constexpr const char* kReviewButton = "btn_review.png";
constexpr float kReviewRightGap = 4.f;      // from the visible right edge
constexpr float kReviewAboveGround = 2.f;   // above the ground strip's top
constexpr int kReviewZ = 200, kReviewTag = 900;
const eng::Color3B kReviewDimmed(150, 150, 150);
constexpr const char* kReviewBadge = "review_badge.png";
constexpr float kReviewFontSize = 10.f;
constexpr int kReviewBadgeZ = 201, kReviewBadgeTag = 901;
constexpr int kReviewBadgeMax = 99;
constexpr float kBalloonClearOfReview = 6.f;   // least gap between the balloon and the button
constexpr const char* kNoReviewKey = "reviewNoneDue";   // in the player's language
constexpr const char* kNoReviewText = "きょうは ないにゃ";

constexpr const char* kCat = "nekoanime4_0.png";
constexpr float kCatRise = 108.f; // above the design area's middle
constexpr int kCatZ = 150;
// The big cat and everything it wears are laid out for the design screen between the two
// columns of drills. The columns spread with the visible width and the rows with its height;
// where either is smaller than the design's (tall narrow phones, 4:3 tablets), the cat shrinks
// by the same share about its spot on the path, so that no drill comes to lie on it.

// Cat items, all made hidden. Where an item sits, relative to the cat.
enum class ItemRow {
    AboveCat,  // y = Y0 + H/2 + dy + ch
    AtCat,     // y = cy + dy
    UnderCat,  // y = cy - ch - ih/2 + dy
    Middle,    // y = Y0 + H/2 + dy
};
struct ItemPlace {
    const char* picture;
    float dx;
    ItemRow row;
    float dy;
    float share = 1.f; // of the cat's scale: the wider props are drawn smaller to stay clear of the drills
};
struct CatItem {
    int tag;
    ItemPlace place;
    int z;
};
constexpr CatItem kCatItems[] = {
    {200, {"item1.png", 0.f, ItemRow::AboveCat, 62.f}, 151},
    {201, {"item4.png", 1.f, ItemRow::AtCat, 16.f}, 150},
    {202, {"item5.png", 1.f, ItemRow::UnderCat, 46.f}, 151},
    {203, {"item8.png", 0.f, ItemRow::AtCat, -2.f}, 150},
    {204, {"item9.png", 0.f, ItemRow::Middle, -40.f, 0.85f}, 150},
    {205, {"item10.png", 3.f, ItemRow::Middle, -79.f, 0.85f}, 150},
    {206, {"item11.png", -2.f, ItemRow::UnderCat, 50.f}, 150},
};
// hideItems walks this whole range, so it has to cover the tags in kCatItems.
constexpr int kFirstItemTag = 200, kLastItemTag = 206;

// What each status level adds, in order; a step with a picture also moves the item.
struct ItemStep {
    int status;
    int tag;
    bool newPicture;
    ItemPlace place;
};
constexpr ItemStep kItemSteps[] = {
    {1, 200, false, {}},
    {2, 201, false, {}},
    {3, 202, false, {}},
    {4, 203, false, {}},
    {5, 200, true, {"item2.png", 0.f, ItemRow::AboveCat, 72.f}},
    {6, 204, false, {}},
    {7, 202, true, {"item6.png", 0.f, ItemRow::UnderCat, 57.f, 0.85f}},
    {8, 205, false, {}},
    {9, 200, true, {"item3.png", -2.f, ItemRow::AboveCat, 73.f}},
    {10, 202, true, {"item7.png", 0.f, ItemRow::UnderCat, 57.f, 0.75f}},
    {11, 206, false, {}},
};

constexpr const char* kPlate = "plate.png";
constexpr float kPlateY = 125.f; // above the bottom, - topOffset
constexpr int kPlateZ = 152;
constexpr const char* kPole = "bar.png";
constexpr float kPoleY = 123.f;  // above the bottom, - topOffset
constexpr int kPoleZ = 151;

constexpr const char* kResetButton = "icon-reset.png";
constexpr int kResetMenuZ = 1000;

// ---------------------------------------------------------------- makeQuestion
constexpr const char* kNumberFormat = "num%d.png";
constexpr float kNumberScale = 0.53f, kNumberScaleNarrow = 0.45f;
// Children are removed by tag alone, so the ranges must stay apart: stamps 1-30, cat items
// 200-206, windows 301-304, fish 500-517, number menus 1001-1030, particles 2000.
constexpr int kNumberMenuTagBase = 1000; // + drill number
constexpr int kDrillZ = 200;

// Drill path: x in 1/285 of the visible width, y below the top in units of heightRatio.
constexpr float kPathWidthUnit = 285.f;
struct PathPoint {
    float px, py;
};
constexpr PathPoint kDrillPath[curriculum::kDrillsPerGrade] = {
    {20, 160},  {53, 150},  {85, 155},  {47, 205},  {80, 195},  {21, 255},  {55, 245},  {85, 250},
    {41, 300},  {79, 300},  {21, 360},  {53, 345},  {84, 355},  {35, 405},  {70, 392},  {191, 150},
    {222, 145}, {252, 160}, {207, 195}, {245, 210}, {191, 240}, {220, 250}, {252, 260}, {207, 300},
    {248, 305}, {188, 345}, {222, 345}, {251, 365}, {207, 390}, {242, 410},
};

// ---------------------------------------------------------------- buttons
constexpr const char* kDrillSound = "Cat_purring.mp3";
constexpr const char* kBackSound = "Cat_Meow_5.mp3";
constexpr float kFadeTime = 0.5f;
constexpr const char* kDeleteQuestionJa = "記録を消しますか？";
constexpr const char* kDeleteQuestionOther = "Do you want to delete records?";
constexpr int kDialogZ = 1001;

// ---------------------------------------------------------------- showResult
using curriculum::kTopLevel;
constexpr const char* kStampFormat = "stamp%d.png";
constexpr float kStampScale = 0.6f, kStampScaleNarrow = 0.4f;
constexpr int kNoNextDrill = 1000;
using menu::kPairsPerPlate;
constexpr float kTimerInterval = 1.0f;

// Fish pairs on the plate: pair k's lower fish 500 + 2k, upper 501 + 2k.
constexpr int kFishTagBase = 500;
constexpr const char* kUpperFish = "fish1.png";
constexpr const char* kLowerFish = "fish2.png";
constexpr float kUpperFishY = 145.f, kLowerFishY = 135.f; // - topOffset
constexpr float kPairStep = 24.f;          // closer where the rows are (4:3), so a full plate stays under the cat
constexpr int kFishZ = 200;
// Falling: from above the top edge, after a pause, with a squash and a bounce.
constexpr float kFishDropHeight = 200.f;
constexpr float kFishFallDelay = 0.5f;
constexpr float kFishFallTime = 1.5f;
constexpr float kFishSquashScale = 0.6f, kFishSquashTime = 0.1f;
constexpr float kFishSettleTime = 0.5f;
constexpr float kStackSoundDelay = 2.0f;
constexpr const char* kStackSound = "bubble.mp3";

// The feeding, seconds after showResult, scheduled in this order. Fish carried over from the
// points past the full plate fall onto the emptied plate at 12.3 s; the grade-complete window
// (a cleared grade only) waits for them.
enum class FeedWhen {
    Always,
    GradeClearNothingCarried,
    FishCarried,
    GradeClearAfterCarried,
};
struct FeedStep {
    float at;
    void (MenuScene::*run)(float);
    FeedWhen when;
};
const FeedStep kFeeding[] = {
    {2.0f, &MenuScene::fishUpAnimation, FeedWhen::Always},           // the fish fly to the cat
    {2.1f, &MenuScene::plateAnimation, FeedWhen::Always},            // the plate rises on its pole
    {6.5f, &MenuScene::catAnimation, FeedWhen::Always},              // the cat eats, its level rises
    {7.8f, &MenuScene::reverseAnimation, FeedWhen::Always},          // the plate comes down
    {7.8f, &MenuScene::itemGetAnimation, FeedWhen::Always},          // the item window
    {11.3f, &MenuScene::itemWindowClear, FeedWhen::Always},          // ... goes; the buttons work again
    {12.3f, &MenuScene::completeAnimation, FeedWhen::GradeClearNothingCarried},
    {12.3f, &MenuScene::overFishStocAnimation, FeedWhen::FishCarried},
    {14.3f, &MenuScene::completeAnimation, FeedWhen::GradeClearAfterCarried},
};

bool feedStepDue(FeedWhen when, bool gradeClear, bool fishCarried) {
    switch (when) {
    case FeedWhen::Always: return true;
    case FeedWhen::GradeClearNothingCarried: return gradeClear && !fishCarried;
    case FeedWhen::FishCarried: return fishCarried;
    case FeedWhen::GradeClearAfterCarried: return gradeClear && fishCarried;
    }
    return false;
}

// Fish fly to the cat's mouth; the top fish first.
constexpr const char* kEatingSound = "Cat_eating_fish_column.mp3";
constexpr int kFishOnFullPlate = 18;
constexpr double kFishFlyBase = 1.0, kFishFlyStep = 0.2;
constexpr float kMouthRise = 95.f; // above the middle of the visible area
// The plate rises on its pole and comes back down.
constexpr float kPlateRunTime = 4.0f;
constexpr float kPlateRiseLess = 60.f; // H/2 - this + topOffset
constexpr float kPoleFullScale = 30.f;

// ---------------------------------------------------------------- cat and rewards
constexpr const char* kBalloonJustDone = "やったにゃ!!";
constexpr const char* kBalloonNearly = "あと少しだにゃ!!";
constexpr const char* kBalloonPastHalf = "あと半分だにゃ!!";
constexpr const char* kBalloonGoingWell = "その調子だにゃ!!";
constexpr const char* kBalloonKeepGoing = "がんばるにゃ!!";
constexpr double kNearlyShare = 0.8, kHalfShare = 0.5, kWellShare = 0.3;
constexpr float kBalloonGrowTime = 1.0f;
constexpr float kBalloonTextDelay = 0.5f, kBalloonTextGrowTime = 0.5f;
constexpr float kBalloonStay = 3.0f;
constexpr int kBalloonEveryTicks = 10;

constexpr const char* kEatFrameFormat = "nekoanime4_%d.png";
constexpr int kEatFrames = 10;
constexpr float kEatFrameTime = 0.2f;
constexpr const char* kEatSound = "Enchanted_Multimedia_Success.mp3";
constexpr const char* kEatParticles = "Untitled_1.plist";

// Windows over the scene: dim 301, sunburst or catcher 302, picture 303, caption 304,
// particles 2000.
constexpr eng::Color4B kWindowDim(0, 0, 0, 160);
constexpr int kDimTag = 301, kDimZ = 1001;
constexpr int kBurstTag = 302, kBurstZ = 1002;
constexpr int kPictureTag = 303, kPictureZ = 1003;
constexpr int kCaptionTag = 304, kCaptionZ = 1003;
constexpr int kParticleTag = 2000, kParticleZ = 1002;
constexpr const char* kRewardSound = "Level_Completed.mp3";
constexpr float kSunburstScale = 2.0f;
constexpr float kSunburstTurnTime = 10.f, kSunburstTurn = 360.f;
constexpr const char* kBigItemFormat = "item%d_L.png";
constexpr float kBigItemDelay = 0.4f, kBigItemGrowTime = 0.8f;
constexpr const char* kCaption = "itemget.png";
constexpr float kCaptionScale = 0.5f, kCaptionGrowTime = 0.8f;
constexpr const char* kMasterFormat = "master%d.png";
constexpr const char* kCompleteParticles = "complete.plist";

eng::AudioEngine& audio() { return eng::AudioEngine::getInstance(); }

// Where the big cat stands: across, the middle of the visible width; up, the design's height
// over the drill path's base line (bottomOffset above the visible bottom), spread by rowsScale
// as the path's rows are. A row `rise` above the design area's middle is found the same way.
float pathRowY(float rise, float y0, float bottomOffset, float rowsScale) {
    const float designMiddle = eng::Director::getInstance().getWinSize().height / 2.f;
    return y0 + bottomOffset + (designMiddle + rise - bottomOffset) * rowsScale;
}

// Puts a cat item at its place, shrunk with the cat. What the cat wears keeps the design
// screen's place on the cat; what stands below it (ItemRow::Middle) keeps its row among the
// drills, as the cat does.
void placeItem(eng::Sprite* item, const ItemPlace& place, const eng::Sprite* cat, float y0, float bottomOffset,
               float rowsScale) {
    const float ch = cat->getContentSize().height;
    const float ih = item->getContentSize().height;
    const float scale = cat->getScale();
    float dy = 0.f;
    switch (place.row) {
    case ItemRow::AboveCat: dy = -kCatRise + place.dy + ch; break;
    case ItemRow::AtCat: dy = place.dy; break;
    case ItemRow::UnderCat: dy = -ch - ih * place.share / 2.f + place.dy; break; // its top stays under the cat
    case ItemRow::Middle: dy = (pathRowY(place.dy, y0, bottomOffset, rowsScale) - cat->getPositionY()) / scale; break;
    }
    item->setScale(scale * place.share);
    item->setPosition(cat->getPosition() + Vec2(place.dx, dy) * scale);
}

} // namespace

// ================================================================ creation

eng::Scene* MenuScene::createScene() { return eng::Scene::createWith(create()); }

MenuScene* MenuScene::create() { return eng::createInitialised(new MenuScene(), &MenuScene::init); }

MenuScene::~MenuScene() = default;

bool MenuScene::isNarrow() const { return isNarrowScreen(visibleSize.width); }

bool MenuScene::init() {
    if (!eng::Layer::init()) return false;
    const eng::Director& director = eng::Director::getInstance();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();

    const ScreenClass screen = screenClassOf(visibleSize.height);
    topOffset = screen.topOffset;
    bottomOffset = screen.bottomOffset;
    SaveData::saveInt(keys::kNot568, screen.value);
    SaveData::saveInt(keys::kWhereFrom, whereFrom::kMenu);
    heightRatio = visibleSize.height / kPathHeightUnit;

    grade = loadSelectedGrade();
    totalPoints = 0;
    timerTicks = 0;
    pendingFish = 0;
    isAnimating = false;
    catStatus = SaveData::loadIntf(keys::kCatStatusFormat, grade);

    makeInterface();
    // Escape or the phone's back button goes home like the back button.
    onBackKey(this, [this] { closeMenu(nullptr); });
    catStatusChange();
    makeQuestion();
    showResult();

    scheduleUpdate();
    NativeLauncher::showAd(true);
    audio().playBackgroundMusic(kMusic, true);
    return true;
}

// ================================================================ fixed screen

void MenuScene::makeInterface() {
    const float x0 = visibleOrigin.x, y0 = visibleOrigin.y;
    const float w = visibleSize.width, h = visibleSize.height;
    const bool narrow = isNarrow();

    auto* background = eng::Sprite::create(kBackground);
    background->setPosition(x0 + w / 2.f, y0 + h / 2.f);
    addChild(background, kBackgroundZ);

    addStartingClouds(this, y0 + h, kSky);

    auto* back = eng::ImageMenuItem::create(kBackButton, kBackButton, [this](eng::MenuItem* s) { closeMenu(s); });
    const eng::Size bs = back->getContentSize();
    // The top row hangs from the visible top edge: on screens cut at the top and bottom (4:3)
    // a height without the origin would put it a whole cut lower, behind the cat's head.
    const float topRowY = y0 + h - bs.height / 2.f - kTopRowDrop + topOffset;
    eng::Vec2 backAt = narrow ? eng::Vec2(bs.width / 2.f + kBackNarrowX,
                                          y0 + h - kBackNarrowDrop - topOffset / kBackNarrowOffsetShare)
                              : eng::Vec2(bs.width / 2.f + kBackX, topRowY);
    // A screen cut at the sides (wider than 2:3 is tall) would cut the button too: it moves in
    // to the visible edge. The narrow position has its own shift and stays clear of the title.
    if (!narrow) backAt.x = insideVisible(backAt.x, bs.width, x0, w);
    // The narrow row sits only 8 points under the top edge: a taller button stays whole.
    backAt.y = std::min(backAt.y, y0 + h - bs.height / 2.f);
    back->setPosition(backAt);
    addButton(this, back, kBackMenuZ);

    auto* title = eng::Sprite::create(eng::format(kGradeTitleFormat, grade));
    title->setPosition(x0 + w / 2.f, topRowY);
    title->setScale(kGradeTitleScale);
    addChild(title, kGradeTitleZ);
    // With several children, whose turn it is, under the grade's title.
    if (eng::Node* turn = makeTurnTag(kTurnTagFontSize)) {
        turn->setPosition(x0 + w / 2.f, topRowY - title->getContentSize().height * kGradeTitleScale / 2.f -
                                            turn->getContentSize().height / 2.f - kTurnTagGap);
        addChild(turn, kGradeTitleZ);
    }

    auto* ground = eng::Sprite::create(kGround);
    const float groundX = x0 + w / 2.f + (narrow ? kGroundNarrowShift : 0.f);
    ground->setPosition(groundX, ground->getContentSize().height / 2.f + y0 - bottomOffset);
    addChild(ground, kGroundZ);
    groundSprite = ground;

    auto* cornerCat = eng::Sprite::create(kCornerCat);
    cornerCat->setPosition(x0 + kCornerCatAt.x - bottomOffset, y0 + kCornerCatAt.y - bottomOffset);
    addChild(cornerCat, kCornerCatZ);
    auto* purr = eng::Animation::create();
    for (int i = 1; i <= kCornerCatFrames; ++i) purr->addSpriteFrameWithFile(eng::format(kCornerCatFrameFormat, i));
    purr->setDelayPerUnit(kCornerCatFrameTime);
    purr->setRestoreOriginalFrame(false);
    purr->setLoops(kCornerCatLoops);
    cornerCat->runAction(eng::Animate::create(purr));

    balloonSprite = eng::Sprite::create(kBalloon);
    const eng::Size ss = balloonSprite->getContentSize();
    balloonSprite->setPosition(x0 + kBalloonAt.x - ss.width / 2.f - bottomOffset,
                               y0 + kBalloonAt.y - ss.height - bottomOffset);
    addChild(balloonSprite, kBalloonZ);
    balloonSprite->setScale(0.f);
    balloonSprite->setAnchorPoint(eng::Vec2(0.f, 0.f));

    handSprite = eng::Sprite::create(kHand);
    handSprite->setPosition(x0 + kHandStartX,
                            y0 + h - kHandStartDrop + handSprite->getContentSize().height + kHandLift - topOffset);
    addChild(handSprite, kHandZ);

    balloonLabel = eng::Label::createWithTTF(kBalloonStartText, kBalloonFont, kBalloonFontSize, eng::Size::ZERO,
                                             eng::TextHAlignment::Left, eng::TextVAlignment::Top);
    const eng::Size ls = balloonLabel->getContentSize();
    balloonLabel->setPosition(x0 + kBalloonTextAt.x - ls.width / 2.f - bottomOffset,
                              y0 + kBalloonTextAt.y - ls.height / 2.f - bottomOffset);
    balloonLabel->setAnchorPoint(eng::Vec2(0.f, 0.f));
    balloonLabel->setVerticalAlignment(eng::TextVAlignment::Top);
    balloonLabel->setTextColor(kBalloonTextColor);
    addChild(balloonLabel, kBalloonZ);
    balloonLabel->setScale(0.f);

    const eng::Size design = eng::Director::getInstance().getWinSize();
    rowsScale = h / design.height;
    catScale = std::min({1.f, w / design.width, rowsScale});
    catSprite = eng::Sprite::create(kCat);
    catSprite->setScale(catScale);
    catSprite->setPosition(x0 + w / 2.f, pathRowY(kCatRise, y0, bottomOffset, rowsScale));
    addChild(catSprite, kCatZ);

    for (const CatItem& item : kCatItems) {
        auto* sprite = eng::Sprite::create(item.place.picture);
        addChild(sprite, item.z, item.tag);
        placeItem(sprite, item.place, catSprite, y0, bottomOffset, rowsScale);
        sprite->setOpacity(0);
    }

    plateSprite = eng::Sprite::create(kPlate);
    plateSprite->setPosition(x0 + w / 2.f, y0 + kPlateY - topOffset);
    addChild(plateSprite, kPlateZ);

    barSprite = eng::Sprite::create(kPole);
    barSprite->setPosition(x0 + w / 2.f, y0 + kPoleY - topOffset);
    barSprite->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    barSprite->setScaleY(0.f);
    addChild(barSprite, kPoleZ);

    auto* reset = eng::ImageMenuItem::create(kResetButton, kResetButton, [this](eng::MenuItem* s) { this->reset(s); });
    reset->setPosition(x0 + w - reset->getContentSize().width / 2.f, topRowY);
    addButton(this, reset, kResetMenuZ);

    makeReviewButton();
}

void MenuScene::makeReviewButton() {
    const int due = ReviewRecords::dueCount(grade, eng::Calendar::today());
    auto* review = eng::ImageMenuItem::create(kReviewButton, kReviewButton, [this](eng::MenuItem* s) { openReview(s); });
    const eng::Size size = review->getContentSize();
    const float groundTop = groundSprite ? groundSprite->getPositionY() + groundSprite->getContentSize().height / 2.f
                                         : visibleOrigin.y;
    review->setPosition(visibleOrigin.x + visibleSize.width - size.width / 2.f - kReviewRightGap,
                        groundTop + size.height / 2.f + kReviewAboveGround);
    review->setTag(due);
    addButton(this, review, kReviewZ, kReviewTag);
    // Where the screen is narrow the corner cat's balloon reaches over the button: it rises
    // until kBalloonClearOfReview points lie between them.
    if (balloonSprite && balloonLabel) {
        const eng::Vec2 at = balloonSprite->getPosition();   // anchor (0, 0)
        const eng::Size bs = balloonSprite->getContentSize();
        const float left = review->getPositionX() - size.width / 2.f, right = review->getPositionX() + size.width / 2.f;
        const float top = review->getPositionY() + size.height / 2.f;
        const float lift = top + kBalloonClearOfReview - at.y;
        if (at.x < right + kBalloonClearOfReview && at.x + bs.width > left - kBalloonClearOfReview && lift > 0) {
            balloonSprite->setPositionY(at.y + lift);
            balloonLabel->setPositionY(balloonLabel->getPositionY() + lift);
        }
    }
    if (due == 0) {
        for (const auto& picture : review->getChildren()) picture->setColor(kReviewDimmed);
        return;
    }
    auto* badge = eng::Sprite::create(kReviewBadge);
    badge->setPosition(review->getPositionX() + size.width / 2.f - badge->getContentSize().width / 2.f,
                       review->getPositionY() + size.height / 2.f);
    addChild(badge, kReviewBadgeZ, kReviewBadgeTag);
    auto* count = eng::Label::createWithTTF(std::to_string(std::min(due, kReviewBadgeMax)), kBalloonFont, kReviewFontSize);
    count->setTextColor(eng::Color4B(255, 255, 255, 255));
    count->setPosition(badge->getContentSize().width / 2.f, badge->getContentSize().height / 2.f);
    badge->addChild(count);
}

void MenuScene::openReview(eng::MenuItem* sender) {
    if (isAnimating || !sender) return;
    if (sender->getTag() == 0) {
        // Nothing due: the corner cat says so in its balloon.
        balloonSprite->stopAllActions();
        balloonLabel->stopAllActions();
        balloonSprite->setOpacity(255);
        balloonLabel->setOpacity(255);
        balloonLabel->setString(LocalizedString(kNoReviewKey, kNoReviewText));
        balloonSprite->setScale(0.f);
        balloonLabel->setScale(0.f);
        balloonSprite->runAction(eng::Sequence::create(eng::ScaleTo::create(kBalloonGrowTime / 2.f, 1.f),
                                                       eng::DelayTime::create(kBalloonStay), eng::FadeOut::create(0.f)));
        balloonLabel->runAction(eng::Sequence::create(eng::ScaleTo::create(kBalloonTextGrowTime, 1.f),
                                                      eng::DelayTime::create(kBalloonStay), eng::FadeOut::create(0.f)));
        return;
    }
    audio().playEffect(kDrillSound);
    NativeLauncher::showAd(false);
    eng::log("review, %d due", sender->getTag());
    SaveData::saveInt(keys::kReviewPlay, 1);
    leaveFor(routes::quiz());
}

// ================================================================ drills

void MenuScene::makeQuestion() {
    const float scale = isNarrow() ? kNumberScaleNarrow : kNumberScale;
    for (int i = 0; i < curriculum::drillsOf(grade); ++i) {
        auto* number = eng::ImageMenuItem::create(eng::format(kNumberFormat, i + 1), eng::format(kNumberFormat, i + 1),
                                                  [this](eng::MenuItem* s) { moveDetail(s); });
        number->setPosition(questionPoint(i, number->getContentSize()));
        number->setTag(i + 1);
        number->setScale(scale);
        numberMenus[i] = addButton(this, number, kDrillZ, kNumberMenuTagBase + i + 1);
    }
}

// The size argument is not used, so a drill's number and its stamp get the same point even though
// their pictures differ in size.
eng::Vec2 MenuScene::questionPoint(int index, eng::Size) const {
    if (index < 0 || index >= static_cast<int>(sizeof kDrillPath / sizeof kDrillPath[0])) {
        eng::log("questionPoint: no drill %d", index + 1);
        return {visibleOrigin.x + visibleSize.width / 2.f, visibleOrigin.y + visibleSize.height / 2.f};
    }
    const PathPoint& p = kDrillPath[index];
    // On a 320 x 480 area at origin 0, drill 1 (20, 160) gets x = 20 / 285 x 320, about 22.5.
    // heightRatio is 480 / 568, about 0.845, and bottomOffset is 20, so y = 480 - 135.2 + 20,
    // about 364.8.
    return {visibleOrigin.x + (p.px / kPathWidthUnit) * visibleSize.width,
            (visibleOrigin.y + visibleSize.height) - p.py * heightRatio + bottomOffset};
}

void MenuScene::moveDetail(eng::MenuItem* sender) {
    if (isAnimating) return;
    audio().playEffect(kDrillSound);
    NativeLauncher::showAd(false);
    const int drill = sender ? sender->getTag() : 0;
    eng::log("Tag,%d", drill);
    SaveData::saveInt(keys::kSelectedDrill, drill);
    leaveFor(routes::quiz());
}

void MenuScene::closeMenu(eng::MenuItem*) {
    if (isAnimating) return;
    audio().playEffect(kBackSound);
    NativeLauncher::showAd(false);
    SaveData::saveInt(keys::kWhereFrom, whereFrom::kMenu);
    leaveFor(routes::home());
}

void MenuScene::leaveFor(eng::Scene* next) {
    // The buttons work again from 11.3 s, while carried-over fish and the grade-complete
    // window are still due: none of them may fire during the fade over the next scene.
    auto* fade = eng::FadeTransition::create(kFadeTime, next);
    // Without a transition the scene stays on show, so its callbacks must still be running:
    // nothing is unscheduled before this check.
    if (!fade) return;
    unscheduleAllCallbacks();
    eng::Director::getInstance().replaceScene(fade);
}

// ================================================================ loading ahead

void MenuScene::listAssets(eng::AssetList& assets) const {
    assets.addPictures(kCloudFormat, 1, kCloudKinds);
    assets.addEffect(kDrillSound);
    assets.addEffect(kBackSound);
    assets.addEffect(kStackSound);
    ModalLayer::listAssetsOfOpening(assets);
    // Carried-over fish fall onto the emptied plate after the feeding.
    if (isScheduled(&MenuScene::overFishStocAnimation)) {
        assets.addPicture(kUpperFish);
        assets.addPicture(kLowerFish);
    }
    // The feeding: the fish fly to the cat, it eats, the item window shows the next item,
    // which then takes its place by the cat.
    if (isScheduled(&MenuScene::catAnimation)) {
        const int next = catStatus + 1;
        assets.addEffect(kEatingSound);
        assets.addPictures(kEatFrameFormat, 1, kEatFrames);
        assets.addEffect(kEatSound);
        assets.addParticles(kEatParticles);
        assets.addEffect(kRewardSound);
        assets.addPicture(eng::format(kBigItemFormat, next));
        assets.addPicture(kCaption);
        for (const ItemStep& step : kItemSteps)
            if (step.status == next && step.newPicture) assets.addPicture(step.place.picture);
    }
    if (isScheduled(&MenuScene::completeAnimation)) {
        assets.addEffect(kRewardSound);
        assets.addPicture(eng::format(kMasterFormat, grade));
        assets.addParticles(kCompleteParticles);
    }
}

// ================================================================ clouds

void MenuScene::addCloud(int x) { addDriftingCloud(this, x, visibleOrigin.y + visibleSize.height, kSky); }

void MenuScene::update(float) {
    maybeAddCloud(this, static_cast<int>(visibleSize.width), visibleOrigin.y + visibleSize.height, kSky);
}

// ================================================================ deleting records

void MenuScene::reset(eng::MenuItem*) {
    if (isAnimating) return;
    auto* dialog = ModalLayer::create();
    if (!dialog) return;
    dialog->setDelegete(this);
    addChild(dialog, kDialogZ);
    // Any language value without "ja", including an empty one, gets the English question.
    dialog->open(isJapanese(languageValue()) ? kDeleteQuestionJa : kDeleteQuestionOther);
}

void MenuScene::result() {
    handSprite->stopAllActions();
    SaveData::resetGrade(grade);
    const int drills = curriculum::drillsOf(grade);
    for (int n = 1; n <= drills; ++n) clearHeld(stampMenus[n - 1], n);
    for (int k = 0; k < kPairsPerPlate; ++k) {
        clearHeld(plateFish[2 * k + 1], kFishTagBase + 1 + 2 * k);
        clearHeld(plateFish[2 * k], kFishTagBase + 2 * k);
    }
    // Carried-over fish and the grade-complete window belong to the erased records.
    unschedule(&MenuScene::overFishStocAnimation);
    unschedule(&MenuScene::completeAnimation);
    pendingFish = 0;
    totalPoints = 0;
    catStatus = 0;
    hideItems();
    catStatusChange();
    // One set of number buttons: the new set replaces the old one.
    for (int n = 1; n <= drills; ++n) clearHeld(numberMenus[n - 1], kNumberMenuTagBase + n);
    makeQuestion();
    showResult();
}

void MenuScene::clearObject(int tag) { clearChild(this, tag); }

// ================================================================ results and fish

void MenuScene::showResult() {
    const int drills = curriculum::drillsOf(grade);
    pointHandAt(showStamps());
    if (totalPoints == kTopLevel * drills) SaveData::saveIntf(1, keys::kGradeClearFormat, grade);
    showPlate();
}

int MenuScene::showStamps() {
    const bool narrow = isNarrow();
    const int drills = curriculum::drillsOf(grade);
    int next = kNoNextDrill;
    // Every drill's level in one read; a level out of range reads as 0 (SaveData checks every
    // read): the drill is unplayed.
    std::vector<int> levels(static_cast<size_t>(drills), 0);
    const std::string levelPrefix = eng::format(keys::kDrillLevelPrefixFormat, grade);
    for (const auto& [key, value] : SaveData::loadIntsWithPrefix(levelPrefix)) {
        const std::string drill = key.substr(levelPrefix.size());
        const int d = std::isdigit(static_cast<unsigned char>(drill.empty() ? 'x' : drill[0])) ? std::atoi(drill.c_str()) : 0;
        if (d >= 1 && d <= drills && std::to_string(d) == drill) levels[static_cast<size_t>(d - 1)] = value;
    }
    for (int i = 0; i < drills; ++i) {
        const int level = levels[static_cast<size_t>(i)];
        if (level != 0) {
            const std::string picture = eng::format(kStampFormat, level);
            auto* stamp = eng::ImageMenuItem::create(picture, picture, [this](eng::MenuItem* s) { moveDetail(s); });
            stamp->setPosition(questionPoint(i, stamp->getContentSize()));
            stamp->setTag(i + 1);
            stamp->setScale(narrow ? kStampScaleNarrow : kStampScale);
            stampMenus[i] = addButton(this, stamp, kDrillZ, i + 1);
            totalPoints += level;
        } else if (next == kNoNextDrill) {
            next = i + 1;
        }
    }
    eng::log("tugi :%d", next);
    eng::log("tugi2 :%d", drills + kNoNextDrill);
    return next;
}

void MenuScene::pointHandAt(int next) {
    if (next != kNoNextDrill) {
        // The drill's position already holds the visible origin; adding it again would point
        // the hand at another drill wherever the screen is cut (narrow phones, tablets).
        const eng::Vec2 p = questionPoint(next - 1, handSprite->getContentSize());
        const float hh = handSprite->getContentSize().height;
        const float x = p.x + kHandShift;
        handSprite->setVisible(true);
        handSprite->setPosition(x, p.y + hh + kHandLift);
        handSprite->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveTo::create(kHandBobTime, eng::Vec2(x, p.y + hh + kHandDip)),
            eng::MoveTo::create(kHandBobTime, eng::Vec2(x, p.y + hh + kHandLift)))));
    } else {
        // Every drill has its stamp: nothing left to point at.
        handSprite->setVisible(false);
    }
}

void MenuScene::showPlate() {
    const int oldTotalScore = SaveData::loadIntf(keys::kOldTotalScoreFormat, grade);
    const int oldTotal = SaveData::loadIntf(keys::kOldTotalFormat, grade);
    const int back = SaveData::loadInt(keys::kBack);
    const int savedStatus = SaveData::loadIntf(keys::kCatStatusFormat, grade);
    const menu::PlatePlan plan =
        menu::planPlate({totalPoints, oldTotalScore, oldTotal, savedStatus, back == 1});

    // The cat's level follows the plates eaten. One saved below them (a plate eaten while the
    // app stopped during its feeding, or with no way back to this screen) catches up here,
    // without the animation; the plate being fed now gives its level by feeding.
    if (plan.status > savedStatus)
        eng::log("catstatus%d holds %d, %d plates eaten: caught up", grade, savedStatus, plan.status);
    catStatus = plan.status;
    hideItems();
    catStatusChange();

    balloonAnimation();
    schedule(&MenuScene::timer, kTimerInterval);

    const int target = plan.targetPairs;
    const int start = plan.startPairs;
    pendingFish = plan.carriedPairs;
    eng::log("total:%d r2:%d r1:%d", totalPoints, target, oldTotal);
    SaveData::saveIntf(totalPoints, keys::kOldTotalScoreFormat, grade);

    const float x = visibleOrigin.x + visibleSize.width / 2.f;
    for (int k = 0; k < start; ++k) addFishPair(k, Vec2(x, pairY(kUpperFishY, k)), Vec2(x, pairY(kLowerFishY, k)));

    if (back == 1 && start < target) {
        fishStacAnimation(start, target);
        if (plan.feed) {
            SaveData::saveInt(keys::kBack, 0);
            isAnimating = true;
            SaveData::saveIntf(0, keys::kOldTotalFormat, grade);
            const bool gradeClear = SaveData::loadIntf(keys::kGradeClearFormat, grade) == 1;
            for (const FeedStep& step : kFeeding)
                if (feedStepDue(step.when, gradeClear, pendingFish != 0)) scheduleOnce(step.run, step.at);
        } else {
            eng::log("back is %d", back);
            SaveData::saveInt(keys::kBack, 0);
        }
    } else {
        SaveData::saveInt(keys::kBack, 0);
        SaveData::saveIntf(target, keys::kOldTotalFormat, grade);
    }
}

float MenuScene::pairY(float rowY, int k) const {
    return visibleOrigin.y + rowY - topOffset + kPairStep * rowsScale * k;
}

std::pair<eng::Sprite*, eng::Sprite*> MenuScene::addFishPair(int k, const eng::Vec2& upperAt, const eng::Vec2& lowerAt) {
    const int lowerTag = kFishTagBase + 2 * k, upperTag = lowerTag + 1;
    auto* upper = eng::Sprite::create(kUpperFish);
    upper->setPosition(upperAt);
    addChild(upper, kFishZ, upperTag);
    eng::log("tag:%d", upperTag);
    auto* lower = eng::Sprite::create(kLowerFish);
    lower->setPosition(lowerAt);
    addChild(lower, kFishZ, lowerTag);
    eng::log("tag:%d", lowerTag);
    plateFish[2 * k] = lower;
    plateFish[2 * k + 1] = upper;
    return {upper, lower};
}

void MenuScene::fishStacAnimation(int first, int end) {
    const float x0 = visibleOrigin.x, y0 = visibleOrigin.y;
    const float w = visibleSize.width, h = visibleSize.height;
    // Fish fall straight down onto the plate from above the top edge.
    const eng::Vec2 from(x0 + w / 2.f, y0 + h + kFishDropHeight);
    for (int i = first; i < end; ++i) {
        const auto [upper, lower] = addFishPair(i, from, from);
        const auto fall = [&](float y) {
            return eng::Sequence::create(eng::DelayTime::create(kFishFallDelay),
                                         eng::MoveTo::create(kFishFallTime, eng::Vec2(x0 + w / 2.f, y)),
                                         eng::ScaleTo::create(kFishSquashTime, kFishSquashScale),
                                         eng::EaseBounceOut::create(eng::ScaleTo::create(kFishSettleTime, 1.f)));
        };
        upper->runAction(fall(pairY(kUpperFishY, i)));
        lower->runAction(fall(pairY(kLowerFishY, i)));
        // One bubble for the whole call: a pending one keeps its time.
        scheduleOnce(&MenuScene::stacSound, kStackSoundDelay);
    }
    SaveData::saveIntf(end, keys::kOldTotalFormat, grade);
}

void MenuScene::stacSound(float) { audio().playEffect(kStackSound); }

// Starts again at pair 0 and reuses the tags from 500 up. The eaten fish are gone by then: the
// slowest one is removed 6.6 seconds after showResult, and this runs at 12.3.
void MenuScene::overFishStocAnimation(float) { fishStacAnimation(0, pendingFish); }

void MenuScene::fishUpAnimation(float) {
    audio().playEffect(kEatingSound);
    // The cat's mouth.
    const eng::Vec2 mouth = catSprite->getPosition() + Vec2(0.f, (kMouthRise - kCatRise) * catScale);
    // Each fish removes itself at the mouth: the scene lets go of it now.
    for (int i = 0; i < kFishOnFullPlate; ++i) {
        eng::Sprite* fish = std::exchange(plateFish[i], nullptr);
        if (!fish) continue;
        const double seconds = (kFishOnFullPlate - i) * kFishFlyStep + kFishFlyBase;
        fish->runAction(eng::Sequence::create(eng::MoveTo::create(static_cast<float>(seconds), mouth),
                                              eng::RemoveSelf::create()));
    }
}

float MenuScene::plateRise() const {
    // On the design screen the plate rises to kCatRise - (kPlateY - kPlateRiseLess) under the
    // cat's centre: under its feet. Under a smaller cat it stops under its feet too.
    const float under = kCatRise - (kPlateY - kPlateRiseLess);
    const float start = visibleOrigin.y + kPlateY - topOffset;
    return catSprite->getPositionY() - under * catScale - start;
}

void MenuScene::plateAnimation(float) {
    // The pole grows with the rise, to its full length for the design screen's rise.
    const float rise = plateRise();
    const float designRise = eng::Director::getInstance().getWinSize().height / 2.f - kPlateRiseLess + topOffset;
    plateSprite->runAction(eng::MoveBy::create(kPlateRunTime, eng::Vec2(0.f, rise)));
    barSprite->runAction(eng::ScaleTo::create(kPlateRunTime, 1.f, kPoleFullScale * rise / designRise));
}

void MenuScene::reverseAnimation(float) {
    plateSprite->runAction(eng::MoveBy::create(kPlateRunTime, eng::Vec2(0.f, -plateRise())));
    barSprite->runAction(eng::ScaleTo::create(kPlateRunTime, 1.f, 0.f));
}

// ================================================================ cat and rewards

void MenuScene::hideItems() {
    for (int tag = kFirstItemTag; tag <= kLastItemTag; ++tag)
        if (eng::Node* item = getChildByTag(tag)) item->setOpacity(0);
}

void MenuScene::catStatusChange() {
    SaveData::saveIntf(catStatus, keys::kCatStatusFormat, grade);
    for (const ItemStep& step : kItemSteps) {
        if (step.status > catStatus) break;
        auto* item = dynamic_cast<eng::Sprite*>(getChildByTag(step.tag));
        if (!item) continue;
        item->setOpacity(255);
        if (step.newPicture) {
            item->setTexture(step.place.picture);
            placeItem(item, step.place, catSprite, visibleOrigin.y, bottomOffset, rowsScale);
        }
    }
}

const char* MenuScene::balloonMessage(int points, int fullScore) {
    const double p = points, m = fullScore;
    // Equality is tested first because a full score would also pass the next test. Of 90 points,
    // 73 and up count as nearly there, 46 to 72 as past half, 28 to 45 as going well; the bounds
    // 72, 45 and 27 fall in the lower group.
    if (points == fullScore) return kBalloonJustDone;
    if (p > kNearlyShare * m) return kBalloonNearly;
    if (p > kHalfShare * m) return kBalloonPastHalf;
    if (p > kWellShare * m) return kBalloonGoingWell;
    return kBalloonKeepGoing;
}

void MenuScene::balloonAnimation() {
    balloonLabel->setString(balloonMessage(totalPoints, kTopLevel * curriculum::drillsOf(grade)));
    balloonSprite->runAction(eng::Sequence::create(eng::ScaleTo::create(kBalloonGrowTime, 1.f),
                                                   eng::DelayTime::create(kBalloonStay), eng::FadeOut::create(0.f)));
    balloonLabel->runAction(eng::Sequence::create(eng::DelayTime::create(kBalloonTextDelay),
                                                  eng::ScaleTo::create(kBalloonTextGrowTime, 1.f),
                                                  eng::DelayTime::create(kBalloonStay), eng::FadeOut::create(0.f)));
}

void MenuScene::timer(float) {
    ++timerTicks;
    if (timerTicks % kBalloonEveryTicks != 0) return;
    // The last showing ended faded out at full size. Shrinking to 0 comes before fading in, so the
    // old balloon does not flash up before it grows again.
    balloonSprite->setScale(0.f);
    balloonSprite->runAction(eng::FadeIn::create(0.f));
    balloonLabel->runAction(eng::FadeIn::create(0.f));
    balloonLabel->setScale(0.f);
    balloonAnimation();
}

void MenuScene::catAnimation(float) {
    // Raised in memory only. itemGetAnimation needs the new level to choose its picture, and
    // itemWindowClear saves it at the end.
    ++catStatus;
    auto* eating = eng::Animation::create();
    for (int i = 1; i <= kEatFrames; ++i) eating->addSpriteFrameWithFile(eng::format(kEatFrameFormat, i));
    eating->setDelayPerUnit(kEatFrameTime);
    eating->setLoops(1);
    eating->setRestoreOriginalFrame(false);
    catSprite->runAction(eng::Animate::create(eating));
    audio().playEffect(kEatSound);
    auto* burst = eng::ParticleSystem::create(kEatParticles);
    burst->resetSystem();
    burst->setPosition(catSprite->getPosition());
    // Gone once spent.
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, kParticleZ, kParticleTag);
}

void MenuScene::itemGetAnimation(float) {
    // Centred on the visible area.
    const eng::Vec2 centre(visibleOrigin.x + visibleSize.width / 2.f, visibleOrigin.y + visibleSize.height / 2.f);
    const eng::Size win = eng::Director::getInstance().getWinSize();
    itemWindow.dim = eng::ColorLayer::create(kWindowDim, win.width, win.height);
    addChild(itemWindow.dim, kDimZ, kDimTag);
    audio().playEffect(kRewardSound);

    auto* sunburst = Sunburst::create();
    sunburst->setPosition(centre);
    sunburst->setScale(kSunburstScale);
    addChild(sunburst, kBurstZ, kBurstTag);
    itemWindow.sunburst = sunburst;
    sunburst->runAction(eng::RepeatForever::create(eng::RotateBy::create(kSunburstTurnTime, kSunburstTurn)));

    auto* item = eng::Sprite::create(eng::format(kBigItemFormat, catStatus));
    item->setPosition(centre);
    addChild(item, kPictureZ, kPictureTag);
    itemWindow.picture = item;
    item->setScale(0.f);

    auto* caption = eng::Sprite::create(kCaption);
    caption->setPosition(centre.x,
                         centre.y + item->getContentSize().height / 2.f + caption->getContentSize().height / 2.f);
    addChild(caption, kCaptionZ, kCaptionTag);
    itemWindow.caption = caption;
    caption->setScale(0.f);

    caption->runAction(eng::ScaleTo::create(kCaptionGrowTime, kCaptionScale));
    item->runAction(eng::Sequence::create(eng::DelayTime::create(kBigItemDelay),
                                          eng::EaseBounceOut::create(eng::ScaleTo::create(kBigItemGrowTime, 1.f))));
}

void MenuScene::itemWindowClear(float) {
    clearHeld(itemWindow.dim, kDimTag);
    clearHeld(itemWindow.sunburst, kBurstTag);
    clearHeld(itemWindow.picture, kPictureTag);
    clearHeld(itemWindow.caption, kCaptionTag);
    isAnimating = false;
    catStatusChange();
}

void MenuScene::completeAnimation(float) {
    const eng::Vec2 centre(visibleOrigin.x + visibleSize.width / 2.f, visibleOrigin.y + visibleSize.height / 2.f);
    const eng::Size win = eng::Director::getInstance().getWinSize();
    completeWindow.dim = eng::ColorLayer::create(kWindowDim, win.width, win.height);
    addChild(completeWindow.dim, kDimZ, kDimTag);

    // Invisible button over the whole visible area: one touch anywhere closes the window.
    completeWindow.catcher = addButton(
        this, touchCatcher(visibleOrigin, visibleSize, [this](eng::MenuItem* s) { touchBackGround(s); }), kBurstZ,
        kBurstTag);

    audio().playEffect(kRewardSound);

    auto* master = eng::Sprite::create(eng::format(kMasterFormat, grade));
    master->setPosition(centre);
    addChild(master, kPictureZ, kPictureTag);
    completeWindow.picture = master;

    auto* particles = eng::ParticleSystem::create(kCompleteParticles);
    particles->resetSystem();
    particles->setPosition(getContentSize().width / 2.f, getContentSize().height / 2.f);
    addChild(particles, kParticleZ, kParticleTag);
    completeWindow.particles = particles;
}

void MenuScene::touchBackGround(eng::MenuItem*) {
    eng::log("touch back");
    clearHeld(completeWindow.dim, kDimTag);
    clearHeld(completeWindow.catcher, kBurstTag);
    clearHeld(completeWindow.picture, kPictureTag);
    clearHeld(completeWindow.particles, kParticleTag);
}

} // namespace yomineko
