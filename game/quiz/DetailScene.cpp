#include "game/quiz/DetailScene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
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
#include "game/content/DataString.h"
#include "game/content/Language.h"
#include "game/content/LocalizedString.h"
#include "game/content/QuestionRecord.h"
#include "game/family/TurnTag.h"
#include "game/quiz/QuizRules.h"
#include "game/quiz/ScoreLayout.h"
#include "game/review/ReviewRecords.h"

namespace yomineko {

namespace {

using curriculum::kFishPerQuestion;
using curriculum::kQuestionsPerDrill;

// ---- screen (in the order it is built; design points) ----
constexpr const char* kFont = "BRONSAFONT_B.ttf";
const eng::Color3B kDarkBrown(61, 27, 15);
const eng::Color4B kReadingColor(254, 242, 215, 255);
const eng::Color4B kMissColor(255, 0, 0, 255);

constexpr const char* kBackground = "back2.png";
constexpr const char* kGuidePicture = "hukidashi_3.png";
constexpr int kGuideZ = 350, kGuideTag = 2000;
constexpr float kGuideOffsetFactor = 0.8f;
constexpr const char* kBadgeFormat = "menu%d.png";
constexpr float kBadgeScale = 0.6f;
constexpr float kBadgeRight = 35.f;               // its centre from the visible right edge
constexpr float kTopRowDrop = 25.f;               // the top row under the visible top, + topOffset / 5
constexpr float kTopRowOffsetShare = 5.f;
constexpr const char* kBackButton = "btn_back.png";
constexpr float kNarrowBackX = 35.f;              // narrow: + half its width from the left
constexpr float kNarrowBackDrop = 8.f;            // narrow: under the visible top, - topOffset / 5
constexpr const char* kSkipButton = "btn_skip.png";
constexpr float kSkipMenuScale = 0.8f;
// Spot inside the scaled menu on the design screen: 10 in from the right edge, 10 + 0.3 x
// topOffset under the height of the button. The button keeps the distances to the visible
// right and bottom edges that this gives on the design screen.
constexpr float kSkipRight = 10.f, kSkipDrop = 10.f, kSkipOffsetShare = 0.3f;
constexpr int kButtonZ = 100;
constexpr const char* kTimerBar = "timeback.png";
constexpr int kTimerBarZ = 80;
constexpr float kTimerBarDrop = 67.f;             // under the visible top, + topOffset / 2
constexpr float kTimerBarOffsetShare = 2.f;
constexpr float kNarrowTimerScale = 0.7f;
constexpr const char* kBell = "bell2.png";
constexpr const char* kBellBack = "bell1.png";
constexpr int kBellZ = 100, kBellBackZ = 90, kBellTag = 100;
constexpr float kBellStart = 20.f, kBellStep = 23.f;              // from the bar's left edge
// Gentle mode: the bells rest, upright and faded to a grey blue, never tilted as if ringing.
const eng::Color3B kRestingBellTint(190, 205, 235);
constexpr uint8_t kRestingBellOpacity = 130;
constexpr float kNarrowBellStart = 53.f, kNarrowBellStep = 16.f;
// Tags on the card's lower edge (this far above the design area's middle): "review" at its
// left in a review, and with several children whose turn it is at its right. The board under
// the bells is the reading's, the top row full, the sea under the card free.
constexpr float kTagRise = 47.f;
constexpr float kTagInset = 18.f;                            // from the visible edges
constexpr float kReviewTagFontSize = 12.f, kTurnTagFontSize = 11.f;
constexpr float kReviewTagPaddingX = 6.f, kReviewTagPaddingY = 2.f;
const eng::Color4B kReviewTagColour(230, 120, 40, 255), kReviewTagInk(255, 255, 255, 255);
constexpr const char* kReviewTagKey = "reviewBoard";
constexpr const char* kReviewTagFallback = "ふくしゅう";
constexpr float kLeastTagScale = 0.6f;   // a long name shrinks no further
constexpr int kTagZ = 255;               // over the card and the sentence, under the fish
constexpr float kWordFontSize = 45.f;
constexpr float kWordRise = 135.f, kWordOffsetShare = 0.08f;  // above the middle, + topOffset x share
constexpr int kLabelZ = 310;
constexpr float kReadingFontSize = 20.f;
// Its top this far above the middle; on the shortest screens (class 1) a little lower.
constexpr float kReadingRise = 185.f, kShortReadingRise = 175.f;
constexpr int kShortScreenClass = 1;
constexpr float kNoteFontSize = 17.f, kNarrowNoteFontSize = 12.f;
constexpr float kNoteWidthShare = 3.f / 4.f;      // of the design width, at most
constexpr float kNoteMargin = 8.f;                // kept free at each side of a narrow screen
constexpr float kNoteRise = 70.f;                 // the first line's centre above the middle
constexpr int kNoteZ = 250;
constexpr const char* kSmallCloud = "cloud4.png";
constexpr float kSmallCloudShift = 34.f, kNarrowSmallCloudShift = 10.f;  // right of the middle, in the top row
constexpr int kSmallCloudZ = 80;
constexpr float kCounterFontSize = 15.f;
constexpr float kCounterShift = 13.f;             // its centre right of the small cloud's, less half its width
constexpr int kCounterZ = 100;
constexpr const char* kCatFrames = "Untitled-0001-default.plist";
constexpr const char* kCatFrame = "nekoanime1_00.png";
constexpr float kCatOffsetShare = 6.f;            // the cat's row: + topOffset / 6
constexpr int kCatZ = 311, kSadCatZ = 251;

// ---- decoration ----
constexpr int kCloudDrop = 100, kCloudZ = 1;   // clouds up to 100 points under the top (+ topOffset)
constexpr const char* kBirdFormat = "bard%d.png";
constexpr const char* kBirdFrameFormat = "bird%d_%d.png";
constexpr int kBirdKinds = 2, kBirdFrames = 3;
constexpr int kBirdDrop = 100;                     // flies up to this far under the top (+ topOffset)
constexpr float kBirdBeyond = 100.f;               // starts and ends this far past either edge
constexpr float kBirdFrameSeconds = 0.07f, kBirdSeconds = 40.f;
constexpr int kBirdZ = 50;
constexpr int kBirdChance = 4000;           // one in N per frame

// ---- fish ----
constexpr int kFishTag = 1000, kFishZ = 260;
constexpr const char* kFishPicture = "fish4.png";
constexpr float kFishFontSize = 30.f;
const eng::Color3B kFishTextTint(169, 221, 243);
const eng::Vec2 kFishLabelOffset(-5.f, 1.f);
constexpr int kFishX[kFishPerQuestion] = {77, 182, 55, 160, 270, 72, 175, 260, 55, 158};
constexpr int kFishY[kFishPerQuestion] = {305, 300, 365, 350, 365, 420, 407, 447, 472, 467};
constexpr float kFishRowsOffsetShare = 1.5f, kFishRowsLift = 10.f;  // the first row: + topOffset x share - lift
constexpr float kFishStartBeyond = 200.f;
constexpr float kFishScale = 0.9f, kNarrowFishScale = 0.7f;
constexpr float kFishXFactor = 0.8f, kNarrowFishXFactor = 0.7f, kNarrowFishShift = -20.f;
constexpr float kFishSwimSeconds = 2.f, kFishElasticPeriod = 0.3f;
const eng::Size kFishMenuSize(200.f, 100.f);
constexpr float kFishLeaveSeconds = 0.5f;
constexpr float kFishOverSkip = 2.f;   // least gap between a fish at rest and the skip button
constexpr int kSwimActionTag = 1;   // the swim to the rest spot, stopped when the fish leaves it

// ---- timing (frames of 1/60 s, one-shots in seconds) ----
constexpr int kArrivalFrame = 20;            // arrival sound; fish every 2nd frame after it
constexpr int kFramesPerFish = 2;
constexpr int kTimerStartFrame = 90;         // bells count from here; skip accepted after it
constexpr int kFramesPerBell = 60;
constexpr int kTimeOverBell = 11;
constexpr int kFirstBellOutAt = 2;           // bell i goes out at second i + this of the timer
constexpr float kGuideFadeSeconds = 0.2f, kGuideDeleteDelay = 0.5f;
constexpr float kCatEatDelay = 2.f, kNextAfterClear = 2.5f;
// The reading is rewritten at 2 seconds and the next question comes at 2.5, so deleteData still
// works on the question that was missed.
constexpr float kDeleteAfterMiss = 2.f, kNextAfterMiss = 2.5f;
constexpr float kNextAfterTimeOver = 1.5f;
constexpr float kNextAfterSkip = 0.5f;
constexpr float kGoalDelay = 1.f;

// ---- answering ----
constexpr float kJumpSeconds = 1.f, kJumpHeight = 250.f;
constexpr float kCaughtScale = 0.8f, kCaughtScaleSeconds = 0.5f;
constexpr float kJumpShrinkScale = 0.6f, kJumpShrinkSeconds = 1.f;
constexpr float kMouthX = 95.f, kMouthY = 110.f, kNarrowMouthX = 60.f, kNarrowMouthY = 90.f;
constexpr int kMouthXRange = 60, kMouthYRange = 20;
constexpr int kCaughtZBase = 300;
constexpr size_t kNeededAgainRoom = 9;   // caught fish still needed: 301-309, under the label (310)
constexpr float kMissFishScale = 1.5f, kMissFishSeconds = 0.5f;
constexpr const char* kMissMark = "collect2.png";
constexpr int kMissMarkZ = 270;
constexpr float kMissMarkScale = 1.5f, kMissMarkGrow = 0.2f, kMissMarkHold = 0.5f, kMissMarkFade = 0.5f;
constexpr const char* kSadCatPicture = "nekoanime5.png";

// ---- the cat eats ----
constexpr float kEatX = 145.f, kCatX = 165.f, kCatY = 115.f;   // from the right edge / the middle
constexpr float kCatStepSeconds = 0.02f;
constexpr const char* kEatFrameFormat = "nekoanime1_0%d.png";
// The number goes into the frame name without padding, so 1 gives nekoanime1_01.png and 16 gives
// nekoanime1_016.png.
constexpr int kEatFirst = 1, kEatLast = 15, kEatEndFirst = 16, kEatEndLast = 22;
constexpr float kEatFrameSeconds = 0.1f, kEatEndFrameSeconds = 0.02f;
constexpr const char* kEatEndFrames = "Untitled 2-0001-default.plist";

// ---- result ----
constexpr int kCatcherTag = 300, kDimTag = 301, kScoreCatTag = 302, kCloseTag = 303, kOneMoreTag = 304;
constexpr int kCatcherZ = 1004, kDimZ = 1001, kParticleZ = 1002, kScoreCatZ = 1003, kResultButtonZ = 1004;
const eng::Color4B kDimColor(0, 0, 0, 160);
constexpr int kParticleTag = 2000;
constexpr const char* kParticleFormat = "particle%d.plist";
constexpr float kParticleAboveTop = 10.f;
constexpr const char* kScoreCatFormat = "neko_score%d.png";
constexpr int kScoreCatOfStamp[curriculum::kTopLevel + 1] = {0, 3, 2, 1};   // the happier, the smaller
constexpr float kScoreCatShift = -100.f;
constexpr const char* kCloseButton = "btn_close2.png";
constexpr const char* kOneMoreButton = "btn_onemore.png";
// x from the middle of the visible area. A narrow screen has room for the pair only when it is
// centred: the same 105 points apart, each half of that from the middle.
constexpr float kCloseX = -50.f, kNarrowCloseX = -52.5f;
constexpr float kOneMoreX = 55.f, kNarrowOneMoreX = 52.5f;
// y: 190 under the design area's middle, + 2 x offset; that height above the visible bottom,
// where the score cat stands.
constexpr float kResultButtonY = -190.f;
constexpr float kScoreLineDrop = 0.25f;                        // of the design height, under the top
constexpr int kScoreTag = 400, kScoreZ = 1010;
constexpr float kScoreScale = 0.6f, kScoreGrowStep = 0.2f;
constexpr const char* kScoreDigitFormat = "score%d.png";
constexpr const char* kScoreOne = "score1.png";
constexpr const char* kScoreZero = "score0.png";
constexpr const char* kScoreWord = "score.png";

// ---- review result ----
constexpr const char* kReviewCat = "neko_score1.png";             // the cheering cat
constexpr float kReviewCatJumpSeconds = 0.6f, kReviewCatJumpHeight = 12.f, kReviewCatRestSeconds = 0.4f;
constexpr const char* kReviewParticles = "particle3.plist";
// The words read right on a card of their own, in words a first-grader reads ("3こ中 2こ"):
// {all} stands for the words of the review, {right} for those read right.
constexpr float kReviewTextFontSize = 20.f;
constexpr float kReviewTextY = 0.72f;                              // the card's middle, share of the visible height
constexpr float kReviewCardWidth = 260.f, kReviewCardSide = 10.f, kReviewCardPadding = 12.f;
const eng::Color4B kReviewCardColor(255, 250, 240, 255), kReviewCardEdge(140, 96, 60, 255);
constexpr float kReviewCardEdgeWidth = 3.f;
constexpr const char* kReviewTextKey = "reviewResult";
constexpr const char* kReviewTextFallback = "{right} of {all} words read right!";
constexpr const char* kReviewSound = "sound_-_success.mp3";
// A word the review has just taken past its last box: a cheer of its own over the card.
constexpr const char* kLearnedKey = "reviewLearned";
constexpr const char* kLearnedFallback = "おぼえたにゃ!";
// The question is answered by then: the cheer may lie over the card (between the word and
// the sentence, this far above the design area's middle).
constexpr float kLearnedFontSize = 24.f, kLearnedRise = 100.f;
constexpr float kLearnedGrowSeconds = 0.3f, kLearnedStaySeconds = 1.2f, kLearnedFadeSeconds = 0.3f;
const eng::Color4B kLearnedColor(230, 90, 40, 255);
constexpr int kLearnedZ = 400;
constexpr const char* kLearnedSound = "8bit_App_Game_Success.mp3";

// ---- sounds ----
constexpr const char* kMusic = "bgm_3.mp3";
constexpr float kMusicVolume = 0.7f;
constexpr const char* kArrivalSound = "fish_arrival.mp3";
constexpr const char* kBellSound = "ring.mp3";
constexpr const char* kBadSound = "bad_answer.mp3";
constexpr const char* kSadCatSound = "Cat_Reeaarrr_1.mp3";
constexpr const char* kCatchSound = "fish_gowing_away.mp3";
constexpr const char* kEatSound = "CatGrowlEating_42.mp3";
constexpr const char* kResultSound = "achieve-score_announcement.mp3";
constexpr const char* kStampSounds[curriculum::kTopLevel + 1] = {"", "game_app_-_game_over.mp3", "sound_-_success.mp3",
                                         "8bit_App_Game_Success.mp3"};
constexpr const char* kCloseSound = "Cat_Meow_5.mp3";
constexpr float kFadeSeconds = 0.5f;         // to the drill menu

void playEffect(const char* file) { eng::AudioEngine::getInstance().playEffect(file, false, 1.f, 0.f, 1.f); }

// Needed wherever play begins anew, in init and in retry, because goal stops the track. goNext
// leaves it running from one question to the next.
void startMusic() {
    auto& audio = eng::AudioEngine::getInstance();
    audio.playBackgroundMusic(kMusic, true);
    audio.setBackgroundMusicVolume(kMusicVolume);
}

// Joins the first count characters, each held as a string because one may take several bytes. A
// count beyond the end gives the whole text: two of {a, b, c} give ab, five give abc.
std::string joined(const std::vector<std::string>& chars, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < chars.size(); ++i) out += chars[i];
    return out;
}

// Drawing (and so touch) order of a caught fish in the pile at the cat's mouth. A fish whose
// kana the reading still needs lies on top, the sooner needed the higher, so that a child can
// tap it again however the later fish fall (しんりん: the ん under the り); the others lie in
// the pile at the height they fell. Stays under the reading label and the cat.
int caughtZOrder(const std::vector<std::string>& reading, size_t answered, const std::string& kana, int fallHeight) {
    for (size_t i = answered; i < reading.size(); ++i)
        if (reading[i] == kana) return kCaughtZBase + static_cast<int>(std::min<size_t>(reading.size() - i, kNeededAgainRoom));
    return kCaughtZBase - fallHeight;
}

// Rest x of fish k at the given displayed width. A fish whose kana would be cut by the left
// edge of a narrow screen moves in just enough.
float fishRestX(int k, float fishWidth, bool narrow, float left) {
    const float x = narrow ? left + kFishX[k] * kNarrowFishXFactor + kNarrowFishShift : left + kFishX[k] * kFishXFactor;
    return std::max(x, left + fishWidth / 2);
}

float designHeight() { return eng::Director::getInstance().getWinSize().height; }
float designWidth() { return eng::Director::getInstance().getWinSize().width; }

} // namespace

eng::Scene* DetailScene::createScene() { return eng::Scene::createWith(create()); }

DetailScene* DetailScene::create() { return eng::createInitialised(new DetailScene(), &DetailScene::init); }

DetailScene::~DetailScene() = default;

bool DetailScene::init() {
    if (!eng::Layer::init()) return false;
    auto& director = eng::Director::getInstance();
    const ScreenClass screen = screenClassOf(director.getVisibleSize().height);
    SaveData::saveInt(keys::kNot568, screen.value);
    topOffset = screen.topOffset;
    SaveData::saveInt(keys::kWhereFrom, whereFrom::kQuiz);
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    grade = loadSelectedGrade();
    drill = SaveData::loadInt(keys::kSelectedDrill);
    today = eng::Calendar::today();
    gentle = ReviewRecords::gentleMode();
    if (SaveData::loadInt(keys::kReviewPlay) == 1) {
        SaveData::saveInt(keys::kReviewPlay, 0);
        reviewing = true;
        reviewWords = ReviewRecords::dueWords(grade, today);
        eng::log("review of grade %d: %d words due", grade, static_cast<int>(reviewWords.size()));
    }

    resetQuestion();
    clearedCount = 0;
    acceptingAnswers = true;
    questionNo = nextQuestion(1);
    makeInterface();
    // Escape or the phone's back button leaves the quiz like its back and close buttons.
    onBackKey(this, [this] { closeDetail(nullptr); });

    if (reviewing && reviewWords.empty()) {
        acceptingAnswers = false;
        scheduleOnce(&DetailScene::leaveUnplayable, 0.f);
        return true;
    }
    if (questionNo > kQuestionsPerDrill) {
        counterLabel->setString(counterText(kQuestionsPerDrill));
        for (int i = 0; i < kFishPerQuestion; ++i) clearHeld(fishMenus[i], kFishTag + i);
        skipping = false;
        unscheduleUpdate();
        scheduleOnce(&DetailScene::goal, kGoalDelay);
        return true;
    }
    if (!setUpPlayableQuestion()) {
        // Leave on the first frame: the scene is not running yet while it is being made.
        acceptingAnswers = false;
        scheduleOnce(&DetailScene::leaveUnplayable, 0.f);
        return true;
    }
    beginQuestionPlay();
    NativeLauncher::showAd(false);
    NativeLauncher::showCenterAd(false);
    startMusic();
    return true;
}

bool DetailScene::isNarrow() const { return isNarrowScreen(visibleSize.width); }

int DetailScene::wordDrill() const {
    if (!reviewing) return drill;
    return questionNo >= 1 && questionNo <= static_cast<int>(reviewWords.size()) ? reviewWords[questionNo - 1].drill : 0;
}

int DetailScene::wordQuestion() const {
    if (!reviewing) return questionNo;
    return questionNo >= 1 && questionNo <= static_cast<int>(reviewWords.size()) ? reviewWords[questionNo - 1].question
                                                                                  : 0;
}

std::string DetailScene::counterText(int position) const {
    if (!reviewing) return eng::format("%d/%d", position, kQuestionsPerDrill);
    return eng::format("%d/%d", position, static_cast<int>(reviewWords.size()));
}

float DetailScene::playMiddleY() const { return visibleOrigin.y + visibleSize.height - designHeight() / 2; }

// The rows hang from the top of the visible area. Where the screen is shorter than the design
// (4:3 tablets) the lower rows would fall below the bottom edge or onto the skip button, so
// the rows close up just enough for every fish to stay whole and clear of the button.
float DetailScene::fishRowY(int k, const eng::Size& fishSize) const {
    const int lowest = *std::min_element(std::begin(kFishY), std::end(kFishY));
    const float firstRow = visibleOrigin.y + visibleSize.height - lowest + topOffset * kFishRowsOffsetShare - kFishRowsLift;
    float squeeze = 1.f;
    for (int j = 0; j < kFishPerQuestion; ++j) {
        const float drop = static_cast<float>(kFishY[j] - lowest);
        if (drop <= 0) continue;
        const float x = fishRestX(j, fishSize.width, isNarrow(), visibleOrigin.x);
        const bool aboveSkip = x + fishSize.width / 2 > skipBox.getMinX() && x - fishSize.width / 2 < skipBox.getMaxX();
        const float floor = aboveSkip ? skipBox.getMaxY() + kFishOverSkip : visibleOrigin.y;
        squeeze = std::min(squeeze, (firstRow - floor - fishSize.height / 2) / drop);
    }
    return firstRow - (kFishY[k] - lowest) * std::max(squeeze, 0.f);
}

// ---------------------------------------------------------------- screen

void DetailScene::makeInterface() {
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, w = visibleSize.width, h = visibleSize.height;
    const float off = topOffset;
    const bool narrow = isNarrow();

    const float middle = playMiddleY();
    auto* background = eng::Sprite::create(kBackground);
    background->setPosition(ox + w / 2, middle);
    addChild(background, 0);

    addStartingClouds(this, oy + h, CloudSky{kCloudDrop, off, kCloudZ});

    if (SaveData::loadInt(keys::kGuide) == 0) {
        guideBalloon = eng::Sprite::create(kGuidePicture);
        guideBalloon->setPosition(ox + w / 2, middle + guideBalloon->getContentSize().height / 2 + off * kGuideOffsetFactor);
        addChild(guideBalloon, kGuideZ, kGuideTag);
    }

    auto* badge = eng::Sprite::create(eng::format(kBadgeFormat, grade));
    const float badgeY = oy + h - kTopRowDrop + off / kTopRowOffsetShare;
    badge->setPosition(ox + w - kBadgeRight, badgeY);
    badge->setScale(kBadgeScale);
    addChild(badge, kButtonZ);

    auto* back = eng::ImageMenuItem::create(kBackButton, kBackButton,
                                            [this](eng::MenuItem* s) { closeDetail(s); });
    const float backW = back->getContentSize().width;
    if (narrow)
        back->setPosition(insideVisible(backW / 2 + kNarrowBackX, backW, ox, w),
                          oy + h - kNarrowBackDrop - off / kTopRowOffsetShare);
    else back->setPosition(insideVisible(backW / 2, backW, ox, w), badgeY);
    addButton(this, back, kButtonZ);

    // The menu's scale scales the item's whole position, visible origin included: the spot is
    // worked out on the screen and divided by the scale.
    auto* skipItem = eng::ImageMenuItem::create(kSkipButton, kSkipButton, [this](eng::MenuItem* s) { skip(s); });
    const eng::Size skipSize = skipItem->getContentSize() * kSkipMenuScale;
    const eng::Vec2 skipAt(ox + w - (designWidth() - (designWidth() - kSkipRight) * kSkipMenuScale),
                           oy + (skipItem->getContentSize().height - kSkipDrop - off * kSkipOffsetShare) * kSkipMenuScale);
    skipItem->setPosition(skipAt.x / kSkipMenuScale, skipAt.y / kSkipMenuScale);
    skipBox = eng::Rect(skipAt.x - skipSize.width / 2, skipAt.y - skipSize.height / 2, skipSize.width, skipSize.height);
    skipMenu = menuWith(skipItem);
    skipMenu->setScale(kSkipMenuScale);
    addChild(skipMenu, kButtonZ);

    auto* bar = eng::Sprite::create(kTimerBar);
    bar->setPosition(ox + w / 2, oy + h - kTimerBarDrop + off / kTimerBarOffsetShare);
    if (narrow) bar->setScale(kNarrowTimerScale);
    addChild(bar, kTimerBarZ);
    const float barLeft = bar->getPositionX() - bar->getContentSize().width / 2;
    for (int i = 0; i < kBells; ++i) {
        const float x = narrow ? barLeft + kNarrowBellStart + kNarrowBellStep * i : barLeft + kBellStart + kBellStep * i;
        const eng::Vec2 at(x, bar->getPositionY());
        auto* bell = eng::Sprite::create(kBell);
        bell->setPosition(at);
        if (narrow) bell->setScale(kNarrowTimerScale);
        if (gentle) bell->setColor(kRestingBellTint);
        addChild(bell, kBellZ, kBellTag + i);
        bells[i] = bell;
        auto* bellBack = eng::Sprite::create(kBellBack);
        bellBack->setPosition(at);
        if (narrow) bellBack->setScale(kNarrowTimerScale);
        addChild(bellBack, kBellBackZ);
    }

    const float tagY = middle + kTagRise;
    const float tagsLeft = ox + kTagInset, tagsRight = ox + w - kTagInset;
    float turnLeft = tagsLeft;
    if (reviewing) {
        auto* word = eng::Label::createWithTTF(LocalizedString(kReviewTagKey, kReviewTagFallback), kFont, kReviewTagFontSize);
        word->setTextColor(kReviewTagInk);
        const eng::Size ws = word->getContentSize();
        auto* tag = eng::ColorLayer::create(kReviewTagColour, ws.width + 2 * kReviewTagPaddingX,
                                            ws.height + 2 * kReviewTagPaddingY);
        word->setPosition(tag->getContentSize().width / 2, tag->getContentSize().height / 2);
        tag->addChild(word);
        tag->setPosition(tagsLeft, tagY - tag->getContentSize().height / 2);
        tag->setName("reviewBoard");
        addChild(tag, kTagZ);
        turnLeft += tag->getContentSize().width + kTagInset;
    }
    if (eng::Node* turn = makeTurnTag(kTurnTagFontSize)) {
        const float width = turn->getContentSize().width;
        turn->setScale(std::max(std::min(1.f, (tagsRight - turnLeft) / width), kLeastTagScale));
        turn->setPosition(tagsRight - width * turn->getScale() / 2, tagY);
        addChild(turn, kTagZ);
    }

    wordLabel = eng::Label::createWithTTF("", kFont, kWordFontSize);
    wordLabel->setPosition(ox + w / 2, middle + kWordRise + off * kWordOffsetShare);
    wordLabel->setColor(kDarkBrown);
    wordLabel->setHorizontalAlignment(eng::TextHAlignment::Center);
    addChild(wordLabel, kLabelZ);

    readingLabel = eng::Label::createWithTTF("", kFont, kReadingFontSize);
    readingLabel->setTextColor(kReadingColor);
    readingLabel->setPosition(ox + w / 2, middle - readingLabel->getContentSize().height + kReadingRise);
    if (SaveData::loadInt(keys::kNot568) == kShortScreenClass)
        readingLabel->setPosition(ox + w / 2, middle - readingLabel->getContentSize().height + kShortReadingRise);
    addChild(readingLabel, kLabelZ);

    noteLabel = eng::Label::createWithTTF("", kFont, narrow ? kNarrowNoteFontSize : kNoteFontSize);
    noteLabel->setPosition(ox + w / 2, middle + kNoteRise);
    noteLabel->setColor(kDarkBrown);
    noteLabel->setDimensions(std::min(designWidth() * kNoteWidthShare, w - 2 * kNoteMargin), 0);
    noteLabel->setHorizontalAlignment(eng::TextHAlignment::Center);
    addChild(noteLabel, kNoteZ);

    auto* smallCloud = eng::Sprite::create(kSmallCloud);
    smallCloud->setPosition(narrow ? ox + w / 2 + kNarrowSmallCloudShift : ox + w / 2 + kSmallCloudShift, badgeY);
    addChild(smallCloud, kSmallCloudZ);

    counterLabel = eng::Label::createWithTTF(counterText(questionNo), kFont, kCounterFontSize);
    counterLabel->setColor(kDarkBrown);
    counterLabel->setPosition(smallCloud->getPositionX() - counterLabel->getContentSize().width / 2 + kCounterShift,
                              oy + h - counterLabel->getContentSize().height);
    addChild(counterLabel, kCounterZ);

    frameCache = &eng::SpriteFrameCache::getInstance();
    frameCache->addSpriteFramesWithFile(kCatFrames);
    catSprite = eng::Sprite::createWithSpriteFrameName(kCatFrame);
    const eng::Vec2 catAt(catRestX(), middle + kCatY + off / kCatOffsetShare);
    catSprite->setPosition(catAt);
    addChild(catSprite, kCatZ);

    sadCatSprite = eng::Sprite::create(kCatFrame);
    sadCatSprite->setPosition(catAt);
    sadCatSprite->setVisible(false);
    addChild(sadCatSprite, kSadCatZ);
}

void DetailScene::addCloud(int x) {
    addDriftingCloud(this, x, visibleOrigin.y + visibleSize.height, CloudSky{kCloudDrop, topOffset, kCloudZ});
}

void DetailScene::addBird(int x) {
    const int kind = eng::Random::rand() % kBirdKinds + 1;
    const int d = eng::Random::rand() % kBirdDrop;
    const float y = visibleOrigin.y + visibleSize.height - d + topOffset;
    const eng::Vec2 far(x + kBirdBeyond, y), near(-kBirdBeyond, y);
    auto* bird = eng::Sprite::create(eng::format(kBirdFormat, kind));
    bird->setPosition(kind == 1 ? far : near);
    addChild(bird, kBirdZ);
    auto* flap = eng::Animation::create();
    for (int i = 1; i <= kBirdFrames; ++i) flap->addSpriteFrameWithFile(eng::format(kBirdFrameFormat, kind, i));
    flap->setDelayPerUnit(kBirdFrameSeconds);
    flap->setRestoreOriginalFrame(false);
    bird->runAction(eng::RepeatForever::create(eng::Animate::create(flap)));
    bird->runAction(eng::Sequence::create(eng::MoveTo::create(kBirdSeconds, kind == 1 ? near : far),
                                          eng::RemoveSelf::create()));
}

void DetailScene::listAssets(eng::AssetList& assets) const {
    assets.addPicture(kFishPicture);
    assets.addEffect(kArrivalSound);
    assets.addEffect(kBellSound);
    assets.addPictures(kCloudFormat, 1, kCloudKinds);
    for (int kind = 1; kind <= kBirdKinds; ++kind) {
        assets.addPicture(eng::format(kBirdFormat, kind));
        for (int i = 1; i <= kBirdFrames; ++i) assets.addPicture(eng::format(kBirdFrameFormat, kind, i));
    }
    // A right answer: the fish jumps, the cat eats (its last frames from a second sheet).
    assets.addEffect(kCatchSound);
    assets.addSpriteSheet(kEatEndFrames);
    assets.addEffect(kEatSound);
    // A miss or the time running out.
    assets.addEffect(kBadSound);
    assets.addPicture(kSadCatPicture);
    assets.addEffect(kSadCatSound);
    assets.addPicture(kMissMark);
    // The result, whichever stamp it brings.
    assets.addEffect(kResultSound);
    for (int stamp = 1; stamp <= 3; ++stamp) {
        assets.addParticles(eng::format(kParticleFormat, stamp));
        assets.addPicture(eng::format(kScoreCatFormat, 4 - stamp));
        assets.addEffect(kStampSounds[stamp]);
    }
    assets.addPicture(kScoreOne);
    assets.addPictures(kScoreDigitFormat, 0, 9);
    assets.addPicture(kScoreWord);
    assets.addPicture(kCloseButton);
    assets.addPicture(kOneMoreButton);
    assets.addEffect(kCloseSound);
}

void DetailScene::guideDelete(float) {
    if (!guideBalloon) return;
    eng::log("clear::%d", kGuideTag);
    guideBalloon->removeFromParent(true);
    guideBalloon = nullptr;
}

// Action of the catcher under the result. The item is there to take the touch, so there is nothing
// further to do.
void DetailScene::touchBackGround(eng::MenuItem*) { eng::log("touch back"); }

void DetailScene::clearObject(int tag) { clearChild(this, tag); }

// ---------------------------------------------------------------- questions

int DetailScene::nextQuestion(int start) {
    if (reviewing) return start >= 1 && start <= static_cast<int>(reviewWords.size()) ? start : quiz::kNoQuestionLeft;
    return quiz::nextUncleared(
        start, [this](int q) { return SaveData::loadIntf(keys::kQuestionClearFormat, grade, drill, q); },
        clearedCount);
}

bool DetailScene::dataSetUp() {
    orderRow = static_cast<int>(eng::Random::uniform32() % quiz::kChoiceRows);
    const std::string key = content::recordKey(wordDrill(), wordQuestion());
    const char* value = DataString(key.c_str(), grade, nullptr);
    const std::string problem = quiz::recordProblem(value);
    if (!problem.empty()) {
        eng::log("question not playable: grade %d drill %d question %d (%s: %s), passed over", grade, wordDrill(),
                 wordQuestion(), key.c_str(), problem.c_str());
        return false;
    }
    eng::log("text:%s", value);
    const auto fields = content::recordFields(value);
    wordLabel->setString(fields[content::kWordField]);
    eng::log("text1:%s", fields[content::kWordField].c_str());
    reading = eachChar(fields[content::kReadingField]);
    eng::log("text2:%s", fields[content::kReadingField].c_str());
    eng::log("text3:%s", fields[content::kChoicesField].c_str());
    choices = eachChar(fields[content::kChoicesField]);
    // The second line: the sentence, or the English meaning (where the record has one) for
    // a player who reads neither Japanese nor Chinese. A reader of Chinese gets the sentence:
    // its kanji are ones such a reader reads, and its kana are what the learner practises.
    if (fields.size() > content::kSentenceField) {
        const std::string language = languageValue();
        const bool meaning =
            fields.size() > content::kMeaningField && !isJapanese(language) && !isChinese(language);
        const std::string& line = fields[meaning ? content::kMeaningField : content::kSentenceField];
        noteLabel->setString(line);
        eng::log("text4:%s", line.c_str());
        // A second line grows the text upwards, keeping it clear of the card's lower edge.
        const size_t lines = noteLabel->getLines().size();
        const float perLine = lines ? noteLabel->getContentSize().height / static_cast<float>(lines) : 0.f;
        noteLabel->setPositionY(playMiddleY() + kNoteRise +
                                perLine * static_cast<float>(lines > 1 ? lines - 1 : 0) / 2);
    }
    return true;
}

bool DetailScene::setUpPlayableQuestion() {
    while (questionNo <= kQuestionsPerDrill) {
        if (dataSetUp()) return true;
        questionNo = nextQuestion(questionNo + 1);
    }
    return false;
}

// The chance lies in orderRow, not here. The same row and position must give the same index,
// because fishReady uses it to label a fish and answer to read the tapped one.
int DetailScene::random(int row, int position) { return quiz::choiceIndex(row, position); }

std::vector<std::string> DetailScene::eachChar(std::string text) { return quiz::eachChar(text); }

void DetailScene::skip(eng::MenuItem*) {
    // Frame 90 is well after the tenth fish has set out (frame 40), so a skip cannot cut the
    // arrival short. The first test ignores repeated taps, the last one keeps skip out while the
    // result is due or shown.
    if (skipping || frameCount <= kTimerStartFrame || resultPending) return;
    // The question's clear flag is left alone, so a skipped question comes up again on retry.
    skipping = true;
    unscheduleUpdate();
    scheduleOnce(&DetailScene::goNext, kNextAfterSkip);
}

// Runs as a one-shot from init and is called directly by retry. Passing null is fine, as
// closeDetail does not use its sender.
void DetailScene::leaveUnplayable(float) {
    eng::log("no playable question in grade %d drill %d", grade, drill);
    closeDetail(nullptr);
}

// ---------------------------------------------------------------- play

void DetailScene::update(float) {
    maybeAddCloud(this, static_cast<int>(visibleSize.width), visibleOrigin.y + visibleSize.height,
                  CloudSky{kCloudDrop, topOffset, kCloudZ});
    if (eng::Random::rand() % kBirdChance == 0) addBird(static_cast<int>(visibleSize.width));

    if (frameCount == kArrivalFrame && fishState == 0) playEffect(kArrivalSound);
    if (frameCount > kArrivalFrame && frameCount % kFramesPerFish == 0 && fishState == 0) {
        fishReady();
        ++fishCount;
        eng::log("fishTmp %d", fishCount);
        if (fishCount == kFishPerQuestion) {
            fishState = 1;
            fishCount = 0;
        }
    }
    if (frameCount > kTimerStartFrame && fishState != 2 && !gentle) {
        const int t = (frameCount - kTimerStartFrame) / kFramesPerBell;
        if (bellCount < t) {
            bellCount = t;
            eng::log("cuTime %d", bellCount);
            const int out = t - kFirstBellOutAt;
            if (out >= 0 && out < kBells && bells[out]) bells[out]->setOpacity(0);
            playEffect(kBellSound);
            if (bellCount == kTimeOverBell) {
                acceptingAnswers = false;
                unscheduleUpdate();
                showMiss();
                fishState = 2;
                scheduleOnce(&DetailScene::goNext, kNextAfterTimeOver);
            }
        }
    }
    ++frameCount;
}

void DetailScene::fishReady() {
    const int k = fishCount;
    const int tag = kFishTag + k;
    if (eng::Menu* old = std::exchange(fishMenus[k], nullptr)) old->removeFromParent(true);

    auto onTap = [this](eng::MenuItem* s) { answer(s); };
    auto* picture = eng::ImageMenuItem::create(kFishPicture, kFishPicture, onTap);
    picture->setPosition(eng::Vec2::ZERO);
    picture->setTag(tag);
    auto* text = eng::Label::createWithTTF(choices[static_cast<size_t>(random(orderRow, k))], kFont, kFishFontSize);
    text->setColor(kFishTextTint);
    auto* textItem = eng::LabelMenuItem::create(text, onTap);
    textItem->setPosition(kFishLabelOffset);
    textItem->setTag(tag);
    auto* fish = eng::Menu::create(picture, textItem);

    const bool narrow = isNarrow();
    const float scale = narrow ? kNarrowFishScale : kFishScale;
    const eng::Size fishSize = picture->getContentSize() * scale;
    const float y = fishRowY(k, fishSize);
    fish->setPosition(visibleSize.width + kFishStartBeyond, y);
    addChild(fish, kFishZ, tag);
    fishMenus[k] = fish;
    fish->setScale(scale);
    const float restX = fishRestX(k, fishSize.width, narrow, visibleOrigin.x);
    auto* swim = eng::EaseElasticOut::create(eng::MoveTo::create(kFishSwimSeconds, eng::Vec2(restX, y)),
                                             kFishElasticPeriod);
    swim->setTag(kSwimActionTag);
    fish->runAction(swim);
    fish->setContentSize(kFishMenuSize);
    SaveData::saveIntf(0, keys::kFishSelectedFormat, tag);
}

void DetailScene::answer(eng::MenuItem* sender) {
    if (!acceptingAnswers || !sender) return;
    if (SaveData::loadInt(keys::kGuide) == 0) {
        SaveData::saveInt(keys::kGuide, 1);
        if (guideBalloon) guideBalloon->runAction(eng::FadeOut::create(kGuideFadeSeconds));
        scheduleOnce(&DetailScene::guideDelete, kGuideDeleteDelay);
    }
    const int tag = sender->getTag();
    eng::log("cuNum %d", tag);
    const int k = tag - kFishTag;
    eng::Menu* fish = k >= 0 && k < kFishPerQuestion ? fishMenus[k] : nullptr;
    if (!fish) return;
    const std::string& picked = choices[static_cast<size_t>(random(orderRow, k))];

    const bool correct = static_cast<size_t>(answeredCount) < reading.size() &&
                         picked == reading[static_cast<size_t>(answeredCount)];
    if (correct) {
        bool learnedNow = false;
        eng::log("collect");
        playEffect(kCatchSound);
        const int j = static_cast<int>(eng::Random::uniform32() % kMouthYRange);
        eng::log("random:%d", j);
        const int r = static_cast<int>(eng::Random::uniform32() % kMouthXRange);
        const float ox = visibleOrigin.x, middle = playMiddleY();
        // A fish caught while still swimming in leaves its path for the cat. On its way it is
        // drawn over the free fish and takes no touches: a quick tap goes to the fish under it.
        // By the cat it takes them again, for a reading that needs its kana once more.
        fish->stopActionByTag(kSwimActionTag);
        fish->setEnabled(false);
        const eng::Vec2 mouth = isNarrow() ? eng::Vec2(ox + kNarrowMouthX + r, middle + kNarrowMouthY + j + topOffset)
                                           : eng::Vec2(ox + kMouthX + r, middle + kMouthY + j + topOffset);
        fish->runAction(eng::Sequence::create(
            eng::JumpTo::create(kJumpSeconds, mouth, kJumpHeight, 1), eng::CallFuncN::create([](eng::Node* n) {
                if (auto* landed = dynamic_cast<eng::Menu*>(n)) landed->setEnabled(true);
            }),
            eng::EaseBounceOut::create(eng::ScaleTo::create(kCaughtScaleSeconds, kCaughtScale))));
        fish->runAction(eng::ScaleTo::create(kJumpShrinkSeconds, kJumpShrinkScale));
        SaveData::saveIntf(1, keys::kFishSelectedFormat, tag);
        ++answeredCount;
        fish->setLocalZOrder(caughtZOrder(reading, static_cast<size_t>(answeredCount), picked, j));
        const std::string shown = joined(reading, static_cast<size_t>(answeredCount));
        readingLabel->setString(shown);
        eng::log("yomistr:%s", shown.c_str());
        if (static_cast<size_t>(answeredCount) == reading.size()) {
            acceptingAnswers = false;
            {
                SaveData::Batch batch;   // the clear and the day's answered count land together
                learnedNow = ReviewRecords::recordClear(grade, wordDrill(), wordQuestion(), reviewing, today);
                SaveData::countAnswerToday(today);
                batch.commit();
            }
            if (learnedNow) cheerLearned();
            unscheduleUpdate();
            ++clearedCount;
            scheduleOnce(&DetailScene::catAnimation, kCatEatDelay);
            scheduleOnce(&DetailScene::goNext, kNextAfterClear);
        }
        return;
    }

    acceptingAnswers = false;
    unscheduleUpdate();
    fish->setScale(kMissFishScale);
    showMiss();
    fish->runAction(eng::EaseBounceOut::create(eng::ScaleTo::create(kMissFishSeconds, 1.f)));
    scheduleOnce(&DetailScene::deleteData, kDeleteAfterMiss);
    scheduleOnce(&DetailScene::goNext, kNextAfterMiss);
}

// A wrong fish or the last bell: the question was answered (wrongly), once.
void DetailScene::showMiss() {
    {
        SaveData::Batch batch;   // the remembered miss and the day's answered count land together
        ReviewRecords::recordMiss(grade, wordDrill(), wordQuestion(), today);
        SaveData::countAnswerToday(today);
        batch.commit();
    }
    playEffect(kBadSound);
    sadCatSprite->setTexture(kSadCatPicture);
    sadCatSprite->setVisible(true);
    catSprite->setVisible(false);
    playEffect(kSadCatSound);

    auto* mark = eng::Sprite::create(kMissMark);
    mark->setPosition(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + visibleSize.height / 2);
    mark->setScale(0.f);
    addChild(mark, kMissMarkZ);
    mark->runAction(eng::Sequence::create(eng::ScaleTo::create(kMissMarkGrow, kMissMarkScale),
                                          eng::DelayTime::create(kMissMarkHold),
                                          eng::FadeOut::create(kMissMarkFade)));

    const std::string whole = joined(reading, reading.size());
    readingLabel->setString(whole);
    eng::log("yomistr:%s", whole.c_str());
    readingLabel->setTextColor(kMissColor);
}

// The cat's spot hangs from the right edge; on a narrow screen that would leave most of it
// beyond the left edge, so it moves in until its picture is whole.
float DetailScene::catRestX() const {
    // Without a sprite the width counts as 0, and the limit would then ignore the picture's size.
    const float width = catSprite ? catSprite->getContentSize().width : 0.f;
    return insideVisible(visibleOrigin.x + visibleSize.width - kCatX, width, visibleOrigin.x, visibleSize.width);
}

// Deletes nothing in spite of its name: it writes the full reading once more, as showMiss did two
// seconds earlier.
void DetailScene::deleteData(float) { readingLabel->setString(joined(reading, reading.size())); }

void DetailScene::resetQuestion() {
    fishState = frameCount = answeredCount = fishCount = 0;
    bellCount = 1;
    skipping = false;
}

void DetailScene::showCalmCat() {
    catSprite->setVisible(true);
    sadCatSprite->setVisible(false);
}

void DetailScene::beginQuestionPlay() {
    readingLabel->setString("");
    readingLabel->setTextColor(kReadingColor);
    for (eng::Sprite* bell : bells)
        if (bell) bell->setOpacity(gentle ? kRestingBellOpacity : 255);
    counterLabel->setString(counterText(questionNo));
    showCalmCat();
    acceptingAnswers = true;
    scheduleUpdate();
}

void DetailScene::endQuestion() {
    unschedule(&DetailScene::deleteData);
    unschedule(&DetailScene::catAnimation);
}

void DetailScene::catAnimation(float) {
    const float y = playMiddleY() + kCatY + topOffset / kCatOffsetShare;
    eatFrameCache = &eng::SpriteFrameCache::getInstance();

    auto* eat = eng::Animation::create();
    for (int i = kEatFirst; i <= kEatLast; ++i) eat->addSpriteFrameWithName(eng::format(kEatFrameFormat, i));
    eat->setDelayPerUnit(kEatFrameSeconds);
    eat->setRestoreOriginalFrame(false);

    eatFrameCache->addSpriteFramesWithFile(kEatEndFrames);
    auto* swallow = eng::Animation::create();
    for (int i = kEatEndFirst; i <= kEatEndLast; ++i) swallow->addSpriteFrameWithName(eng::format(kEatFrameFormat, i));
    swallow->setDelayPerUnit(kEatEndFrameSeconds);
    swallow->setRestoreOriginalFrame(false);

    const float restX = catRestX();
    const float eatX = restX + (kCatX - kEatX); // a step to the right while it eats
    catSprite->runAction(eng::Sequence::create(eng::MoveTo::create(kCatStepSeconds, eng::Vec2(eatX, y)),
                                               eng::Animate::create(eat), eng::Animate::create(swallow),
                                               eng::MoveTo::create(kCatStepSeconds, eng::Vec2(restX, y))));
    playEffect(kEatSound);
}

void DetailScene::goNext(float) {
    // A skip moves on before a tap made in its half second is done with its question.
    endQuestion();
    questionNo = nextQuestion(questionNo + 1);
    if (setUpPlayableQuestion()) {
        // Caught fish vanish, the others swim off; the next question's fish replace them.
        for (int i = 0; i < kFishPerQuestion; ++i) {
            eng::Menu* fish = fishMenus[i];
            if (!fish) continue;
            if (SaveData::loadIntf(keys::kFishSelectedFormat, kFishTag + i) == 1) {
                fish->setVisible(false);
            } else {
                fish->stopActionByTag(kSwimActionTag);
                fish->runAction(eng::MoveTo::create(kFishLeaveSeconds,
                                                    eng::Vec2(-fish->getContentSize().width, fish->getPositionY())));
            }
        }
        resetQuestion();
        beginQuestionPlay();
        return;
    }
    eng::log("clear10");
    questionNo = kQuestionsPerDrill;
    for (int i = 0; i < kFishPerQuestion; ++i) {
        eng::Menu* fish = fishMenus[i];
        if (fish && SaveData::loadIntf(keys::kFishSelectedFormat, kFishTag + i) == 1) fish->setVisible(false);
    }
    unscheduleUpdate();
    resultPending = true;
    scheduleOnce(&DetailScene::goal, kGoalDelay);
}

// ---------------------------------------------------------------- result

void DetailScene::goal(float dt) {
    if (reviewing) {
        reviewGoal(dt);
        return;
    }
    resultPending = true;
    auto& audio = eng::AudioEngine::getInstance();
    audio.stopBackgroundMusic(false);
    playEffect(kResultSound);

    const float ox = visibleOrigin.x, oy = visibleOrigin.y, w = visibleSize.width, h = visibleSize.height;
    const float off = topOffset;
    // Covers the whole visible area (also where a narrow screen's origin is shifted), so no
    // play button under it can be reached while the result is shown.
    result.catcher = addButton(
        this, touchCatcher(visibleOrigin, visibleSize, [this](eng::MenuItem* s) { touchBackGround(s); }), kCatcherZ,
        kCatcherTag);

    NativeLauncher::showAd(false);
    NativeLauncher::showCenterAd(true);

    const int stamp = quiz::stampFor(clearedCount);
    SaveData::saveIntf(stamp, keys::kDrillLevelFormat, grade, drill);

    result.dim = eng::ColorLayer::create(kDimColor);
    addChild(result.dim, kDimZ, kDimTag);

    resultParticles = eng::ParticleSystem::create(eng::format(kParticleFormat, stamp));
    resultParticles->resetSystem();
    if (stamp == 1) resultParticles->setPosition(ox + w / 2, oy + h + kParticleAboveTop);
    else resultParticles->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(resultParticles, kParticleZ, kParticleTag);

    scoreAnimation(clearedCount);

    auto* cat = eng::Sprite::create(eng::format(kScoreCatFormat, kScoreCatOfStamp[stamp]));
    cat->setPosition(insideVisible(ox + w / 2 + kScoreCatShift, cat->getContentSize().width, ox, w),
                     oy + cat->getContentSize().height / 2);
    addChild(cat, kScoreCatZ, kScoreCatTag);
    result.cat = cat;

    const bool narrow = isNarrow();
    // The cat stands on the visible bottom; the buttons keep the design screen's height above
    // it, which on 4:3 screens a height from the middle would not (they would cover its head).
    const float buttonY = oy + designHeight() / 2 + kResultButtonY + 2 * off;
    const float middleX = ox + w / 2;
    auto* close = eng::ImageMenuItem::create(kCloseButton, kCloseButton, [this](eng::MenuItem* s) { closeDetail(s); });
    close->setPosition(insideVisible(middleX + (narrow ? kNarrowCloseX : kCloseX), close->getContentSize().width, ox, w),
                       buttonY);
    result.close = addButton(this, close, kResultButtonZ, kCloseTag);
    auto* oneMore = eng::ImageMenuItem::create(kOneMoreButton, kOneMoreButton, [this](eng::MenuItem* s) { retry(s); });
    oneMore->setPosition(
        insideVisible(middleX + (narrow ? kNarrowOneMoreX : kOneMoreX), oneMore->getContentSize().width, ox, w), buttonY);
    result.oneMore = addButton(this, oneMore, kResultButtonZ, kOneMoreTag);

    playEffect(kStampSounds[stamp]);
}

// Nothing is saved here: a review earns no stamp and no points; its clears were saved as
// they were answered.
void DetailScene::reviewGoal(float) {
    resultPending = true;
    eng::AudioEngine::getInstance().stopBackgroundMusic(false);
    playEffect(kResultSound);
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, w = visibleSize.width, h = visibleSize.height;
    result.catcher = addButton(
        this, touchCatcher(visibleOrigin, visibleSize, [this](eng::MenuItem* s) { touchBackGround(s); }), kCatcherZ,
        kCatcherTag);
    NativeLauncher::showAd(false);
    NativeLauncher::showCenterAd(true);
    result.dim = eng::ColorLayer::create(kDimColor);
    addChild(result.dim, kDimZ, kDimTag);

    resultParticles = eng::ParticleSystem::create(kReviewParticles);
    resultParticles->resetSystem();
    resultParticles->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(resultParticles, kParticleZ, kParticleTag);

    const int words = static_cast<int>(reviewWords.size());
    std::string line = LocalizedString(kReviewTextKey, kReviewTextFallback);
    for (const auto& [mark, value] : {std::pair<std::string, int>{"{all}", words}, {"{right}", clearedCount}}) {
        const size_t at = line.find(mark);
        if (at != std::string::npos) line.replace(at, mark.size(), std::to_string(value));
    }
    const float cardWidth = std::min(kReviewCardWidth, w - 2 * kReviewCardSide);
    auto* text = eng::Label::createWithTTF(line, kFont, kReviewTextFontSize);
    text->setDimensions(cardWidth - 2 * kReviewCardPadding, 0);
    text->setHorizontalAlignment(eng::TextHAlignment::Center);
    text->setTextColor(eng::Color4B(kDarkBrown.r, kDarkBrown.g, kDarkBrown.b, 255));
    const float cardHeight = text->getContentSize().height + 2 * kReviewCardPadding;
    auto* edge = eng::ColorLayer::create(kReviewCardEdge, cardWidth, cardHeight);
    edge->setPosition(ox + (w - cardWidth) / 2, oy + h * kReviewTextY - cardHeight / 2);
    auto* card = eng::ColorLayer::create(kReviewCardColor, cardWidth - 2 * kReviewCardEdgeWidth,
                                         cardHeight - 2 * kReviewCardEdgeWidth);
    card->setPosition(kReviewCardEdgeWidth, kReviewCardEdgeWidth);
    edge->addChild(card);
    text->setPosition(cardWidth / 2, cardHeight / 2);
    edge->addChild(text);
    edge->setName("reviewCard");
    addChild(edge, kScoreZ, kScoreTag);
    result.reviewText = text;
    // The cheering cat stands where the skip button is on a narrow screen: the button goes.
    if (skipMenu) skipMenu->setVisible(false);

    auto* cat = eng::Sprite::create(kReviewCat);
    cat->setPosition(insideVisible(ox + w / 2 + kScoreCatShift, cat->getContentSize().width, ox, w),
                     oy + cat->getContentSize().height / 2);
    addChild(cat, kScoreCatZ, kScoreCatTag);
    result.cat = cat;
    cat->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::JumpBy::create(kReviewCatJumpSeconds, eng::Vec2::ZERO, kReviewCatJumpHeight, 1),
                              eng::DelayTime::create(kReviewCatRestSeconds))));

    auto* close = eng::ImageMenuItem::create(kCloseButton, kCloseButton, [this](eng::MenuItem* s) { closeDetail(s); });
    close->setPosition(ox + w / 2, oy + h / 2 + kResultButtonY + 2 * topOffset);
    result.close = addButton(this, close, kResultButtonZ, kCloseTag);
    playEffect(kReviewSound);
}

void DetailScene::cheerLearned() {
    auto* cheer = eng::Label::createWithTTF(LocalizedString(kLearnedKey, kLearnedFallback), kFont, kLearnedFontSize);
    cheer->setTextColor(kLearnedColor);
    cheer->setPosition(visibleOrigin.x + visibleSize.width / 2, playMiddleY() + kLearnedRise);
    cheer->setName("learnedCheer");
    cheer->setScale(0.f);
    addChild(cheer, kLearnedZ);
    cheer->runAction(eng::Sequence::create(eng::EaseBounceOut::create(eng::ScaleTo::create(kLearnedGrowSeconds, 1.f)),
                                           eng::DelayTime::create(kLearnedStaySeconds),
                                           eng::FadeOut::create(kLearnedFadeSeconds), eng::RemoveSelf::create()));
    playEffect(kLearnedSound);
    eng::log("learned: grade %d drill %d question %d", grade, wordDrill(), wordQuestion());
}

void DetailScene::scoreAnimation(int score) {
    std::array<eng::Sprite*, kScorePieces>& pieces = result.score;
    pieces = {
        score == kQuestionsPerDrill ? eng::Sprite::create(kScoreOne) : eng::Sprite::create(),
        score != 0 ? eng::Sprite::create(eng::format(kScoreDigitFormat, score % 10)) : eng::Sprite::create(),
        eng::Sprite::create(kScoreZero),
        eng::Sprite::create(kScoreWord),
    };
    std::array<eng::Size, kScorePieces> sizes;
    for (int i = 0; i < kScorePieces; ++i) {
        pieces[i]->setScale(0.f);
        addChild(pieces[i], kScoreZ, kScoreTag + i);
        sizes[i] = pieces[i]->getContentSize();
    }
    // Under the top edge, over the card, as the play rows hang.
    const auto layout = quiz::layoutScore(score, sizes, visibleOrigin.x + visibleSize.width / 2,
                                          visibleOrigin.y + visibleSize.height - designHeight() * kScoreLineDrop,
                                          kScoreScale);
    for (int i = 0; i < kScorePieces; ++i) pieces[i]->setPosition(layout.positions[i]);
    for (int i = 0; i < kScorePieces; ++i) pieces[i]->runAction(eng::ScaleTo::create((i + 1) * kScoreGrowStep, kScoreScale));
}

void DetailScene::retry(eng::MenuItem*) {
    clearHeld(result.catcher, kCatcherTag);
    clearHeld(result.dim, kDimTag);
    clearHeld(result.cat, kScoreCatTag);
    clearHeld(result.close, kCloseTag);
    clearHeld(result.oneMore, kOneMoreTag);
    for (int i = 0; i < kScorePieces; ++i) clearHeld(result.score[i], kScoreTag + i);
    if (resultParticles) {
        eng::log("clear::%d", kParticleTag);
        resultParticles->removeFromParent(true);
        resultParticles = nullptr;
    }
    for (int i = 0; i < kFishPerQuestion; ++i) clearHeld(fishMenus[i], kFishTag + i);
    endQuestion();

    if (SaveData::loadIntf(keys::kDrillLevelFormat, grade, drill) == curriculum::kTopLevel) {
        SaveData::saveIntf(0, keys::kDrillLevelFormat, grade, drill);
        for (int q = 1; q <= kQuestionsPerDrill; ++q) SaveData::saveIntf(0, keys::kQuestionClearFormat, grade, drill, q);
    }
    showCalmCat();
    NativeLauncher::showCenterAd(false);

    resetQuestion();
    clearedCount = 0;
    resultPending = false;
    questionNo = nextQuestion(1);
    if (!setUpPlayableQuestion()) {
        acceptingAnswers = false;
        leaveUnplayable(0.f);
        return;
    }
    beginQuestionPlay();
    startMusic();
    NativeLauncher::showAd(false);
}

void DetailScene::closeDetail(eng::MenuItem*) {
    if (leaving) return;
    leaving = true;
    // Nothing of the quiz may fire during the fade: a pending result would save a stamp and
    // ask for the centre advertisement on top of the drill menu.
    acceptingAnswers = false;
    unscheduleAllCallbacks();
    playEffect(kCloseSound);
    SaveData::saveInt(keys::kBack, 1);
    NativeLauncher::showAd(false);
    NativeLauncher::showCenterAd(false);
    if (auto* menu = routes::drillMenu())
        eng::Director::getInstance().replaceScene(eng::FadeTransition::create(kFadeSeconds, menu));
}

} // namespace yomineko
