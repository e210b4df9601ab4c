/*
 * Builds the home screen and sends each tap on to the drill menu, the delete dialog, the info page
 * or the gentle-mode switch. init measures the screen first, because makeInterface places
 * everything from those values, and then either returns at once when coming from the menu or lays
 * the cover on top and schedules its removal. The chosen grade, the origin of the visit and the
 * gentle mode pass through the saved data, while pointers to the cover, the stamps and the gentle
 * button are held so that they can be removed later. A per-frame update makes the cat blink at
 * random.
 */
#include "game/title/MainScene.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "game/common/Buttons.h"
#include "game/common/ClearChild.h"
#include "game/common/Curriculum.h"
#include "game/common/InfoPage.h"
#include "game/common/NativeLauncher.h"
#include "game/common/ParentsLook.h"
#include "game/common/Pemko.h"
#include "game/common/Routes.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "game/common/ScreenClass.h"
#include "game/common/WhereFrom.h"
#include "game/content/Language.h"
#include "game/content/LocalizedString.h"
#include "game/family/Family.h"
#include "game/family/HomeButtons.h"
#include "game/overlays/ModalLayer.h"
#include "game/overlays/WebView.h"
#include "game/family/ParentsDoor.h"
#include "game/review/ReviewRecords.h"
#include "game/title/CoverLayer.h"
#include "game/title/InfoAddress.h"

namespace yomineko {

namespace {

// ---- screen (in the order it is built; design points) ----
constexpr const char* kBackground = "top.png";
constexpr const char* kCat = "nekoanime3_0.png";
// Measured upwards from the background's centre: with a shown height of 600 the cat's centre lies
// 300 * 0.51 = 153 points above it.
constexpr float kCatRise = 0.51f;                 // of half the background's height
constexpr int kBackgroundZ = 0, kCatZ = 0;
constexpr int kColumns = 3;
constexpr float kGridWidth = 0.95f;               // of the visible width, three cells
// The grid's 0.95 plus this 0.025 leaves another 0.025 free at the right, so the three cells are
// centred.
constexpr float kGridLeft = 0.025f;               // of the visible width
constexpr float kGridTop = 0.25f;                 // upper row's centre, of the visible height
constexpr const char* kGradeButtonFormat = "menu%d.png";
constexpr const char* kGradePressedFormat = "menu%d_2.png";
constexpr int kButtonZ = 1;
constexpr const char* kStamp = "stamp1.png";
// A cleared grade's stamp is a small rosette on the plate's free right end: the label
// ("N年生") fills the middle 62 of the plate's 110 points, and a stamp over it would hide the
// grade's digit. Shares are of the button's shown width, from its centre.
constexpr float kStampWidthShare = 0.2f;
constexpr float kStampAcross = 0.39f;             // the stamp spans 0.29 to 0.49 of the width
constexpr const char* kStampName = "gradeStamp";
constexpr const char* kResetButton = "icon-reset.png";
// Gentle mode: a small bell left of the delete button; slashed while the bells rest.
constexpr const char* kGentleOff = "icon-gentle.png";
constexpr const char* kGentleOn = "icon-gentle-on.png";
constexpr float kGentleGap = 4.f;                 // between it and the delete button
// Passed to addButton and again to clearHeld when the button is swapped, so both must use the same
// value.
constexpr int kGentleTag = 50;
// Its word under it, so the slashed bell reads as "gentle", not as "sound off"; brighter while on.
constexpr const char* kGentleWordKey = "gentleWord";
constexpr const char* kGentleWordFallback = "ゆっくり";
constexpr float kGentleWordFontSize = 9.f, kGentleWordDrop = 5.f;
constexpr eng::Color4B kGentleWordOn(220, 90, 20, 255), kGentleWordOff(90, 70, 60, 255);
constexpr eng::Color4B kGentleWordBack(255, 255, 255, 220);
constexpr float kGentleWordPadding = 3.f;
constexpr const char* kBrandButton = "icon-orvik.png";
constexpr float kBrandRight = 5.f, kBrandRise = 30.f;
// Lowered where the grades reach down to it (tablets): this gap under the lower grade row,
// yet never closer to the bottom edge than kBrandRight.
constexpr float kBrandUnderGrades = 10.f;

// ---- overlays ----
constexpr int kCoverTag = 1000, kCoverZ = 1000;
// Counted from init; coverHide then also starts the music.
constexpr float kCoverSeconds = 6.f;
constexpr int kDialogZ = 1000;
// Above kDialogZ and kCoverZ, so the page lies over both.
constexpr int kWebZ = 1120;
constexpr const char* kJapaneseQuestion = "記録を消しますか？";
constexpr const char* kEnglishQuestion = "Do you want to delete records?";
constexpr const char* kChildQuestionKey = "deleteChildRecords";   // NAME stands for the child's name
constexpr const char* kChildQuestionFallback = "Delete NAME's records?";
constexpr const char* kNameMark = "NAME";

// ---- eyes ----
constexpr int kEyeChance = 1000;                  // one in N per frame
constexpr const char* kEyeFrameFormat = "nekoanime3_%d.png";
constexpr int kEyeFrames = 13;
// 13 frames of 0.2 s make a blink of 2.6 s.
constexpr float kEyeFrameSeconds = 0.2f;

// ---- sounds ----
constexpr const char* kMusic = "bgm_1.mp3";
constexpr float kMusicVolume = 1.f;
constexpr const char* kEyeSound = "eyes_movement.mp3";
constexpr const char* kGradeSound = "Cat_Meow.mp3";

constexpr float kFadeSeconds = 0.5f;

void playEffect(const char* file) { eng::AudioEngine::getInstance().playEffect(file, false, 1.f, 0.f, 1.f); }

} // namespace

eng::Scene* MainScene::createScene() { return eng::Scene::createWith(create()); }

MainScene* MainScene::create() { return eng::createInitialised(new MainScene(), &MainScene::init); }

MainScene::~MainScene() = default;

bool MainScene::init() {
    if (!eng::Layer::init()) return false;
    auto& director = eng::Director::getInstance();
    const eng::Size v = director.getVisibleSize();
    const ScreenClass screen = screenClassOf(v.height);
    // Needed before makeInterface, which lowers the brand button by a quarter of it.
    classOffset = screen.topOffset;
    SaveData::saveInt(keys::kNot568, screen.value);
    const eng::Size win = director.getWinSize();
    eng::log("WW:%f,VW:%f,WH:%f,VH:%f", win.width, v.width, win.height, v.height);
    visibleSize = v;
    visibleOrigin = director.getVisibleOrigin();
    makeInterface();
    NativeLauncher::showAd(false);

    // Back from the drill menu there is no cover, and coverHide is not scheduled, so this path
    // does not start the music. The mark is rewritten at once; a later home screen skips its cover
    // only if kMenu has been saved again.
    if (SaveData::loadInt(keys::kWhereFrom) == whereFrom::kMenu) {
        eng::log("fromMenu");
        SaveData::saveInt(keys::kWhereFrom, whereFrom::kHomeFromMenu);
        return true;
    }
    if (auto* cover = CoverLayer::create()) {
        cover->makeInterface();
        cover->setPosition(eng::Vec2::ZERO);
        addChild(cover, kCoverZ, kCoverTag);
        coverLayer = cover;
    }
    // Scheduled even when no cover could be made, since the music waits for this call.
    scheduleOnce(&MainScene::coverHide, kCoverSeconds);
    return true;
}

void MainScene::makeInterface() {
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, vw = visibleSize.width, vh = visibleSize.height;

    auto* background = eng::Sprite::create(kBackground);
    // One factor serves both axes, so the picture keeps its proportions. The cat takes the same
    // factor to stay in scale with the background.
    const float bgScale = Pemko::ScaleMeasure(visibleSize, background->getContentSize()).width;
    background->setScale(bgScale);
    background->setPosition(ox + vw / 2, oy + vh / 2);
    addChild(background, kBackgroundZ);

    catSprite = eng::Sprite::create(kCat);
    catSprite->setScale(bgScale);
    const float hb = background->getContentSize().height * bgScale;
    catSprite->setPosition(background->getPositionX(), background->getPositionY() + hb / 2 * kCatRise);
    addChild(catSprite, kCatZ);
    // Comes after catSprite is set, because update runs the blink on that sprite.
    scheduleUpdate();

    const float cell = vw * kGridWidth / kColumns;
    float gradesBottom = oy + vh;
    // Read for its size and never added to the layer. Grade 1's picture sets the scale for every
    // grade button, so the pictures need equal sizes to look alike.
    auto* measure = eng::Sprite::create(eng::format(kGradeButtonFormat, 1));
    const float s = Pemko::ScaleMeasure(eng::Size(cell, cell), measure->getContentSize()).width;
    for (int g = curriculum::kFirstGrade; g <= curriculum::kLastGrade; ++g) {
        const int i = g - curriculum::kFirstGrade;
        auto* button = eng::ImageMenuItem::create(eng::format(kGradeButtonFormat, g),
                                                  eng::format(kGradePressedFormat, g),
                                                  [this](eng::MenuItem* item) { openMenu(item); });
        button->setScale(s);
        const float w = button->getContentSize().width * s, h = button->getContentSize().height * s;
        // Columns are a cell apart, rows a button's height. With a visible width of 320 a cell is
        // about 101.3 wide and the left margin 8; i = 4 falls in column 1, row 1, so its centre is
        // at ox + 8 + w / 2 + 101.3, one button height below the upper row.
        const eng::Vec2 at(ox + vw * kGridLeft + w / 2 + (i % kColumns) * cell, oy + vh * kGridTop - (i / kColumns) * h);
        button->setPosition(at);
        gradesBottom = std::min(gradesBottom, at.y - h / 2);
        // openMenu reads the grade from this tag.
        button->setTag(g);
        addButton(this, button, kButtonZ, g);

        if (SaveData::loadIntf(keys::kGradeClearFormat, g) == 1) {
            // The stamp lies on the button, so it is a menu item with the same action and tag: a
            // tap on it opens the grade as well.
            auto* stamp = eng::ImageMenuItem::create(kStamp, kStamp, [this](eng::MenuItem* item) { openMenu(item); });
            const float stampWidth = stamp->getContentSize().width;
            // The test avoids a division by zero. On a button shown 100 wide, a stamp picture 50
            // wide is scaled by 0.4 to 20.
            if (stampWidth > 0) stamp->setScale(w * kStampWidthShare / stampWidth);
            stamp->setPosition(at.x + kStampAcross * w, at.y);
            stamp->setTag(g);
            auto* stampMenu = menuWith(stamp);
            stampMenu->setName(kStampName);
            addChild(stampMenu, kButtonZ, g);
            // Held so that result can remove the stamps by pointer; tag g would not do, as the
            // grade's button is added with it too.
            stampMenus.push_back(stampMenu);
        }
    }

    auto* reset = eng::ImageMenuItem::create(kResetButton, kResetButton, [this](eng::MenuItem* item) { this->reset(item); });
    const eng::Size rs = reset->getContentSize();
    reset->setPosition(ox + vw - rs.width / 2, oy + vh - rs.height / 2);
    addButton(this, reset, kButtonZ);
    makeGentleButton(reset->getPosition().x - rs.width / 2, reset->getPosition().y);

    auto* brand = eng::ImageMenuItem::create(kBrandButton, kBrandButton, [this](eng::MenuItem* item) { openWeb(item); });
    const eng::Size bs = brand->getContentSize();
    // Takes the lower of the usual height and the place under the grades; the max below then keeps
    // it off the bottom edge. With oy and classOffset 0 and a button 40 high, the usual centre is
    // 50. Grades ending at 60 bring it down to 30; grades ending at 40 would give 10, which is
    // raised to 25.
    const float brandY = std::min(oy + bs.height / 2 + kBrandRise - classOffset / 4,
                                  gradesBottom - kBrandUnderGrades - bs.height / 2);
    brand->setPosition(ox + vw - bs.width / 2 - kBrandRight, std::max(brandY, oy + bs.height / 2 + kBrandRight));
    addButton(this, brand, kButtonZ);

    // Must follow the brand button's placing, because its final height is passed on here.
    addHomeButtons(this, visibleOrigin, visibleSize, brand->getPositionY(), kButtonZ);
}

// Used for the first build and for every switch. Picture and word colour come from the stored
// mode, so a new mode has to be saved before this is called.
void MainScene::makeGentleButton(float rightEdge, float y) {
    const char* picture = ReviewRecords::gentleMode() ? kGentleOn : kGentleOff;
    auto* gentle = eng::ImageMenuItem::create(picture, picture, [this](eng::MenuItem* item) { toggleGentle(item); });
    gentle->setPosition(rightEdge - kGentleGap - gentle->getContentSize().width / 2, y);
    auto* word = parents::label(LocalizedString(kGentleWordKey, kGentleWordFallback), kGentleWordFontSize,
                                ReviewRecords::gentleMode() ? kGentleWordOn : kGentleWordOff);
    const eng::Size ws = word->getContentSize();
    auto* backing = eng::ColorLayer::create(kGentleWordBack, ws.width + 2 * kGentleWordPadding, ws.height);
    // Centres the strip under the button in the button's own coordinates. A button 40 wide with a
    // word 44 wide gives a strip of 50, which starts at -5 and so sticks out equally on both
    // sides.
    backing->setPosition((gentle->getContentSize().width - backing->getContentSize().width) / 2,
                         -kGentleWordDrop - ws.height / 2);
    word->setPosition(backing->getContentSize().width / 2, ws.height / 2);
    word->setName("gentleWord");
    backing->addChild(word);
    // As a child of the button, the strip with its word goes when the button is removed.
    gentle->addChild(backing);
    gentleMenu = addButton(this, gentle, kButtonZ, kGentleTag);
}

void MainScene::toggleGentle(eng::MenuItem* sender) {
    if (!sender) return;
    const bool on = !ReviewRecords::gentleMode();
    ReviewRecords::setGentleMode(on);
    // No bell rings: a ring would say the opposite of what was switched on.
    eng::log("gentle mode %s", on ? "on" : "off");
    const eng::Vec2 at = sender->getPosition();
    // Undoes the placing in makeGentleButton, so the new button lands on the same spot even if its
    // picture has another width. With a right edge of 300 and a width of 40 the centre was 276,
    // and 276 + 20 + 4 is 300 again. Worked out before clearHeld, because sender belongs to the
    // menu handed to it.
    const float rightEdge = at.x + sender->getContentSize().width / 2 + kGentleGap;
    clearHeld(gentleMenu, kGentleTag);
    makeGentleButton(rightEdge, at.y);
}

// Names what later actions need: the blink, the two effects, and whatever the dialog and the web
// page open with.
void MainScene::listAssets(eng::AssetList& assets) const {
    assets.addPictures(kEyeFrameFormat, 1, kEyeFrames);
    assets.addEffect(kEyeSound);
    assets.addEffect(kGradeSound);
    ModalLayer::listAssetsOfOpening(assets);
    WebView::listAssetsOfOpening(assets);
}

// Static, so the title can ask for these pictures while no home screen exists yet.
void MainScene::listAssetsAhead(eng::AssetList& assets) {
    assets.addPicture(kBackground);
    assets.addPicture(kCat);
    assets.addPictures(kGradeButtonFormat, curriculum::kFirstGrade, curriculum::kLastGrade);
    assets.addPicture(kResetButton);
    assets.addPicture(kGentleOff);
    assets.addPicture(kBrandButton);
    assets.addPictures(kEyeFrameFormat, 1, kEyeFrames);
    ParentsDoor::listAssetsAhead(assets);
}

void MainScene::coverHide(float) {
    clearHeld(coverLayer, kCoverTag);
    auto& audio = eng::AudioEngine::getInstance();
    audio.playBackgroundMusic(kMusic, true);
    audio.setBackgroundMusicVolume(kMusicVolume);
}

void MainScene::update(float) {
    if (eng::Random::rand() % kEyeChance != 0) return;
    // The browser brings the blink's frames behind the title: until they are here the cat
    // keeps its eyes open rather than blink through missing pictures.
    if (!eng::FileUtils::getInstance().isFileExist(eng::format(kEyeFrameFormat, kEyeFrames))) return;
    auto* eyes = eng::Animation::create();
    for (int i = 1; i <= kEyeFrames; ++i) eyes->addSpriteFrameWithFile(eng::format(kEyeFrameFormat, i));
    eyes->setDelayPerUnit(kEyeFrameSeconds);
    // The cat stays on the last frame, so that picture has to show it at rest.
    eyes->setRestoreOriginalFrame(false);
    eyeAnimation = eng::Animate::create(eyes);
    catSprite->runAction(eyeAnimation);
    playEffect(kEyeSound);
}

void MainScene::openMenu(eng::MenuItem* sender) {
    if (!sender) return;
    playEffect(kGradeSound);
    const int g = sender->getTag();
    eng::log("Tag,%d", g);
    // drillMenu takes no grade, so the choice travels through the saved data and must be written
    // before the menu is made.
    SaveData::saveInt(keys::kSelectedGrade, g);
    if (auto* menu = routes::drillMenu())
        eng::Director::getInstance().replaceScene(eng::FadeTransition::create(kFadeSeconds, menu));
}

// Deletes nothing itself: it shows the question and registers this scene as the dialog's delegate.
// The deletion is in result.
void MainScene::reset(eng::MenuItem*) {
    auto* dialog = ModalLayer::create();
    if (!dialog) return;
    dialog->setDelegete(this);
    addChild(dialog, kDialogZ);
    // With several children only the one playing loses the records: the question names them.
    std::string question = isJapanese(languageValue()) ? kJapaneseQuestion : kEnglishQuestion;
    if (Family::children().size() > 1) {
        const Child who = Family::active();
        question = LocalizedString(kChildQuestionKey, kChildQuestionFallback);
        const size_t at = question.find(kNameMark);
        // A child without a name is shown under the default name of the active slot.
        const std::string name = who.name.empty() ? Family::defaultName(Family::activeSlot()) : who.name;
        // A name of Momo turns the fallback into "Delete Momo's records?". Only the first mark is
        // replaced, and a translation without the mark is shown unchanged.
        if (at != std::string::npos) question.replace(at, std::string(kNameMark).size(), name);
    }
    dialog->open(question.c_str());
}

void MainScene::result() {
    SaveData::resetAllGrades();
    // The records are gone, so are their stamps; the grade buttons stay.
    for (eng::Menu* stamp : stampMenus) stamp->removeFromParent(true);
    // The removed menus may no longer exist, so the pointers are dropped; a second deletion would
    // otherwise use them again.
    stampMenus.clear();
}

void MainScene::openWeb(eng::MenuItem*) {
    eng::log("la:%s", languageValue().c_str());
    const std::string id = NativeLauncher::appId();
    const std::string version = NativeLauncher::version();
    const std::string address = infoPageAddress(InfoPage::baseUrl(), id, version);
    auto* page = WebView::create();
    // Without a page the tap has no effect beyond the log line.
    if (!page) return;
    page->load(address.c_str());
    addChild(page, kWebZ);
}

void MainScene::clearObject(int tag) { clearChild(this, tag); }

} // namespace yomineko
