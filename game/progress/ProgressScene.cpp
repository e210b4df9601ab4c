#include "game/progress/ProgressScene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/platform/Calendar.h"
#include "game/common/Buttons.h"
#include "game/common/Curriculum.h"
#include "game/common/Routes.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "game/content/LocalizedString.h"
#include "game/family/ChildrenLayer.h"
#include "game/family/DeviceNote.h"
#include "game/family/Family.h"
#include "game/review/ReviewRecords.h"

namespace yomineko {

namespace {

// ---- screen (top to bottom; design points from the visible edges) ----
constexpr eng::Color4B kPaper{255, 250, 240, 255};
constexpr eng::Color4B kInk{61, 27, 15, 255};
constexpr eng::Color4B kFaintInk{150, 120, 100, 255};
constexpr const char* kUiFont = "Droid Sans";     // every language's letters (fontconfig)
constexpr const char* kKanjiFont = "BRONSAFONT_B.ttf"; // the quiz's own letters
constexpr float kMargin = 6.f;
constexpr float kHeaderY = 14.f;                  // below the top edge
constexpr float kHeaderFontSize = 11.f, kTitleFontSize = 12.f;
constexpr float kSmallestTitle = 0.7f;            // of the title's size: smaller is left out
constexpr float kPillPadding = 3.f;
constexpr float kTabsY = 36.f;                    // below the top edge
constexpr float kTabSize = 20.f, kTabGap = 4.f, kTabFontSize = 11.f;
constexpr eng::Color4B kTabColour{255, 255, 255, 255}, kTabChosen{245, 165, 70, 255};
constexpr float kGridTop = 50.f;                  // below the top edge
constexpr float kGridBottom = 128.f;              // above the bottom edge
constexpr float kTileGap = 1.5f, kTileFont = 0.62f; // font size, of the tile
constexpr float kLegendY1 = 117.f, kLegendY2 = 105.f, kSwatch = 8.f, kLegendFontSize = 7.f;
constexpr float kChartTitleY = 91.f, kChartFontSize = 7.f;
constexpr float kBarsBottom = 34.f, kBarsTop = 78.f, kBarWidth = 0.6f; // of a day's slot
constexpr float kDayLabelY = 27.f, kDayFontSize = 6.f, kValueFontSize = 6.f;
constexpr eng::Color4B kBarColour{110, 170, 230, 255}, kAxisColour{200, 185, 170, 255};
constexpr float kTotalsY = 11.f, kTotalsFontSize = 8.f;
constexpr float kDeviceNoteY = 19.5f;             // the host's line about this device

// Tile colours by mastery (background, text).
struct TileLook {
    eng::Color4B back, text;
};
constexpr TileLook kLooks[] = {
    {{236, 234, 228, 255}, {165, 155, 145, 255}}, // not met yet
    {{255, 232, 160, 255}, {61, 27, 15, 255}},    // met
    {{178, 224, 140, 255}, {61, 27, 15, 255}},    // read right
    {{246, 146, 136, 255}, {61, 27, 15, 255}},    // missed recently
    {{76, 158, 78, 255}, {255, 255, 255, 255}},   // learned
};
const TileLook& lookOf(Mastery m) { return kLooks[static_cast<int>(m)]; }

// ---- word list over the picture ----
constexpr int kPageTag = 50;
constexpr int kDetailZ = 100;
constexpr int kDetailTag = 100;
constexpr eng::Color4B kDim{0, 0, 0, 120};
constexpr float kPanelWidth = 260.f, kPanelPadding = 10.f;
constexpr float kBigKanjiSize = 40.f, kLineHeight = 16.f, kWordFontSize = 11.f, kStateFontSize = 8.f;
constexpr float kBadgeBorder = 8.f;               // the big kanji's tile round the letter
constexpr int kMostWords = 16;

// ---- overlays, sounds ----
constexpr int kChildrenZ = 200;
constexpr const char* kTapSound = "Cat_Meow.mp3";
constexpr float kFadeSeconds = 0.5f;
using curriculum::kGrades;
constexpr int kDrills = curriculum::kDrillsPerGrade, kQuestions = curriculum::kQuestionsPerDrill;

const char* text(const char* key, const char* fallback) { return LocalizedString(key, fallback); }

eng::Label* uiLabel(const std::string& s, float size, const eng::Color4B& colour = kInk) {
    auto* label = eng::Label::createWithSystemFont(s, kUiFont, size);
    label->setTextColor(colour);
    return label;
}

const char* masteryFallback(Mastery m) {
    static constexpr const char* kNames[] = {"Not met yet", "Met", "Read right", "Missed recently", "Learned"};
    return kNames[static_cast<int>(m)];
}

// A label button on a rounded-looking pill of colour back.
eng::LabelMenuItem* pillButton(const std::string& s, float size, const eng::Color4B& back, eng::MenuCallback cb,
                               float minWidth = 0.f) {
    return yomineko::pillButton(uiLabel(s, size), back, kPillPadding, std::move(cb), minWidth);
}

} // namespace

eng::Scene* ProgressScene::createScene(int grade) { return eng::Scene::createWith(create(grade)); }

ProgressScene* ProgressScene::create(int grade) {
    return eng::createInitialised(new ProgressScene(), &ProgressScene::initWithGrade, grade);
}

bool ProgressScene::initWithGrade(int grade) {
    if (!eng::Layer::init()) return false;
    auto& director = eng::Director::getInstance();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    if (grade < 1 || grade > kGrades) grade = std::clamp(SaveData::loadInt(keys::kSelectedGrade), 1, kGrades);
    grade_ = grade;
    today_ = eng::Calendar::today();
    makeInterface();
    onBackKey(this, [this] { close(); });
    return true;
}

void ProgressScene::makeInterface() {
    auto* paper = eng::ColorLayer::create(kPaper, visibleSize.width, visibleSize.height);
    paper->setPosition(visibleOrigin);
    addChild(paper, 0);
    buildHeader();

    auto* listener = eng::TouchListener::create();
    listener->onTouchBegan = [this](eng::Touch* t) { return touchBegan(t); };
    listener->onTouchEnded = [this](eng::Touch* t) {
        const int k = tileAt(t->getLocation());
        if (k >= 0 && k == tileAt(t->getStartLocation())) showDetail(k);
    };
    eng::Director::getInstance().getTouchDispatcher()->addListenerWithSceneGraphPriority(listener, this);
    showGrade(grade_);
}

void ProgressScene::buildHeader() {
    const float ox = visibleOrigin.x, vw = visibleSize.width, top = visibleOrigin.y + visibleSize.height;
    auto* back = pillButton(std::string("◀ ") + text("progressBack", "Back"), kHeaderFontSize, kTabColour,
                            [this](eng::MenuItem*) { close(); });
    back->setPosition(ox + kMargin + back->getContentSize().width / 2 + kPillPadding, top - kHeaderY);
    addButton(this, back, 2);

    const Child child = Family::active();
    const bool several = Family::children().size() > 1;
    const std::string who = several ? child.name : std::string(text("childrenButton", "Children"));
    const eng::Color3B c = childColour(child.colour);
    auto* children = pillButton(who + " ▾", kHeaderFontSize, several ? eng::Color4B(c.r, c.g, c.b, 255) : kTabColour,
                                [this](eng::MenuItem*) { openChildren(); });
    children->setPosition(ox + vw - kMargin - children->getContentSize().width / 2 - kPillPadding, top - kHeaderY);
    addButton(this, children, 2);

    // The title between the two buttons, smaller where they leave little room; left out
    // where it would come out too small to read.
    auto* title = uiLabel(text("progressTitle", "Progress"), kTitleFontSize);
    const float left = back->getPositionX() + back->getContentSize().width / 2 + kPillPadding;
    const float right = children->getPositionX() - children->getContentSize().width / 2 - kPillPadding;
    title->setPosition((left + right) / 2, top - kHeaderY);
    const float fit = (right - left - 2 * kMargin) / title->getContentSize().width;
    if (fit < 1.f) title->setScale(fit);
    title->setVisible(fit >= kSmallestTitle);
    addChild(title, 1);

    auto* gradeLabel = uiLabel(text("progressGrade", "Grade"), kTabFontSize);
    const float tabsWidth = kGrades * kTabSize + (kGrades - 1) * kTabGap;
    const float rowWidth = gradeLabel->getContentSize().width + kTabGap * 2 + tabsWidth;
    float x = ox + (vw - rowWidth) / 2;
    gradeLabel->setPosition(x + gradeLabel->getContentSize().width / 2, top - kTabsY);
    addChild(gradeLabel, 1);
    x += gradeLabel->getContentSize().width + kTabGap * 2;
    for (int g = 1; g <= kGrades; ++g) {
        auto* tab = pillButton(std::to_string(g), kTabFontSize, kTabColour, [this, g](eng::MenuItem*) { showGrade(g); },
                               kTabSize);
        tab->setPosition(x + kTabSize / 2, top - kTabsY);
        tab->setTag(g);
        tabPills.push_back(tab->getLabel()->getChildren().front());
        addButton(this, tab, 2);
        x += kTabSize + kTabGap;
    }
}

void ProgressScene::readStore() {
    words_.clear();
    tiles_.clear();
    answered_.clear();
    std::vector<int> level(kDrills + 1, 0);
    std::vector<bool> started(kDrills + 1, false);
    for (int d = 1; d <= kDrills; ++d) {
        level[static_cast<size_t>(d)] = SaveData::loadIntf(keys::kDrillLevelFormat, grade_, d);
        bool any = level[static_cast<size_t>(d)] > 0;
        for (int q = 1; q <= kQuestions && !any; ++q) any = SaveData::loadIntf(keys::kQuestionClearFormat, grade_, d, q) == 1;
        started[static_cast<size_t>(d)] = any;
    }
    for (const GradeWord& w : content_.words) {
        WordEvidence e;
        e.cleared = SaveData::loadIntf(keys::kQuestionClearFormat, grade_, w.drill, w.question) == 1;
        e.drillLevel = level[static_cast<size_t>(w.drill)];
        e.drillStarted = started[static_cast<size_t>(w.drill)];
        const review::Card card = ReviewRecords::loadCard(grade_, w.drill, w.question);
        e.reviewBox = card.box;
        e.missedRecently = missedRecently(card, today_);
        words_.push_back(wordMastery(e));
    }
    for (const GradeKanji& k : content_.kanji) {
        std::vector<Mastery> of;
        for (int i : k.words) of.push_back(words_[static_cast<size_t>(i)]);
        tiles_.push_back(kanjiMastery(of));
    }
    for (const ChartDay& day : chartDays(today_, kChartDays))
        answered_.push_back(std::max(0, SaveData::loadIntf(keys::kAnsweredOnDayFormat, day.day)));
}

void ProgressScene::showGrade(int g) {
    if (g < 1 || g > kGrades) return;
    grade_ = g;
    content_ = gradeContent(g);
    readStore();
    if (auto* old = getChildByTag(kPageTag)) old->removeFromParent(true);
    if (auto* old = getChildByTag(kDetailTag)) old->removeFromParent(true);
    auto* page = eng::Node::create();
    addChild(page, 1, kPageTag);
    buildGrid(page);
    buildLegend(page);
    buildChart(page);
    buildTotals(page);
    for (size_t t = 0; t < tabPills.size(); ++t) {
        const eng::Color4B c = static_cast<int>(t) + 1 == g ? kTabChosen : kTabColour;
        tabPills[t]->setColor(eng::Color3B(c.r, c.g, c.b));
    }
}

void ProgressScene::buildGrid(eng::Node* page) {
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, vw = visibleSize.width, vh = visibleSize.height;
    const float width = vw - 2 * kMargin, height = vh - kGridTop - kGridBottom;
    const int count = static_cast<int>(content_.kanji.size());
    columns = gridColumns(count, width, height);
    const int rows = count > 0 ? (count + columns - 1) / columns : 0;
    tileSize = count > 0 ? std::min(width / columns, height / rows) : 0.f;
    gridTopLeft = eng::Vec2(ox + (vw - tileSize * columns) / 2, oy + vh - kGridTop);
    for (int k = 0; k < count; ++k) {
        const TileLook& look = lookOf(tiles_[static_cast<size_t>(k)]);
        auto* tile = eng::ColorLayer::create(look.back, tileSize - kTileGap, tileSize - kTileGap);
        tile->setPosition(gridTopLeft.x + (k % columns) * tileSize + kTileGap / 2,
                          gridTopLeft.y - (k / columns + 1) * tileSize + kTileGap / 2);
        tile->setName("tile");
        tile->setTag(k);
        auto* kanji = eng::Label::createWithTTF(content_.kanji[static_cast<size_t>(k)].kanji, kKanjiFont,
                                                tileSize * kTileFont);
        kanji->setTextColor(look.text);
        kanji->setPosition((tileSize - kTileGap) / 2, (tileSize - kTileGap) / 2);
        tile->addChild(kanji);
        page->addChild(tile);
    }
}

void ProgressScene::buildLegend(eng::Node* page) {
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, vw = visibleSize.width;
    const Mastery order[] = {Mastery::NotMet, Mastery::Met, Mastery::ReadRight, Mastery::Missed, Mastery::Learned};
    for (int i = 0; i < 5; ++i) {
        const bool first = i < 3;
        const float slot = first ? vw / 3 : vw / 2;
        const float x = ox + slot * (first ? i : i - 3) + kMargin;
        const float y = oy + (first ? kLegendY1 : kLegendY2);
        auto* swatch = eng::ColorLayer::create(lookOf(order[i]).back, kSwatch, kSwatch);
        swatch->setPosition(x, y - kSwatch / 2);
        page->addChild(swatch);
        auto* name = uiLabel(text(masteryKey(order[i]), masteryFallback(order[i])), kLegendFontSize);
        name->setAnchorPoint(eng::Vec2(0, 0.5f));
        name->setPosition(x + kSwatch + 2, y);
        page->addChild(name);
    }
}

void ProgressScene::buildChart(eng::Node* page) {
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, vw = visibleSize.width;
    auto* title = uiLabel(text("progressChart", "Questions answered a day (14 days)"), kChartFontSize);
    title->setPosition(ox + vw / 2, oy + kChartTitleY);
    page->addChild(title);

    const std::vector<ChartDay> days = chartDays(today_, kChartDays);
    const int most = std::max(1, *std::max_element(answered_.begin(), answered_.end()));
    const float slot = (vw - 2 * kMargin) / kChartDays;
    auto* axis = eng::ColorLayer::create(kAxisColour, vw - 2 * kMargin, 1.f);
    axis->setPosition(ox + kMargin, oy + kBarsBottom - 1);
    page->addChild(axis);
    for (int i = 0; i < kChartDays; ++i) {
        const float cx = ox + kMargin + slot * (i + 0.5f);
        const int n = answered_[static_cast<size_t>(i)];
        const float h = (kBarsTop - kBarsBottom) * n / most;
        if (n > 0) {
            auto* bar = eng::ColorLayer::create(kBarColour, slot * kBarWidth, h);
            bar->setPosition(cx - slot * kBarWidth / 2, oy + kBarsBottom);
            bar->setName("bar");
            bar->setTag(i);
            page->addChild(bar);
            auto* value = uiLabel(std::to_string(n), kValueFontSize);
            value->setPosition(cx, oy + kBarsBottom + h + 4);
            page->addChild(value);
        }
        auto* day = uiLabel(days[static_cast<size_t>(i)].label, kDayFontSize,
                            i == kChartDays - 1 ? kInk : kFaintInk);
        day->setPosition(cx, oy + kDayLabelY);
        day->setName("dayLabel");
        page->addChild(day);
    }
}

void ProgressScene::buildTotals(eng::Node* page) {
    int stamped = 0, cleared = 0, learned = 0;
    for (int d = 1; d <= kDrills; ++d) {
        if (SaveData::loadIntf(keys::kDrillLevelFormat, grade_, d) > 0) ++stamped;
        for (int q = 1; q <= kQuestions; ++q) cleared += SaveData::loadIntf(keys::kQuestionClearFormat, grade_, d, q) == 1;
    }
    for (Mastery m : words_) learned += m == Mastery::Learned;
    const std::string line = std::string(text("progressDrills", "Drills stamped")) + " " + std::to_string(stamped) + "/" +
                             std::to_string(kDrills) + "   " + text("progressCleared", "Questions cleared") + " " +
                             std::to_string(cleared) + "/" + std::to_string(content_.words.size()) + "   " +
                             text("progressWordsLearned", "Words learned") + " " + std::to_string(learned);
    auto* totals = uiLabel(line, kTotalsFontSize);
    // One line, smaller where the screen is narrow: a wrapped line would break a total in two.
    const float room = visibleSize.width - 4 * kMargin, width = totals->getContentSize().width;
    if (width > room) totals->setScale(room / width);
    totals->setPosition(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + kTotalsY);
    totals->setName("totals");
    page->addChild(totals);
    if (auto* note = makeDeviceNote(room)) {
        note->setPosition(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + kDeviceNoteY);
        page->addChild(note);
    }
}

int ProgressScene::tileAt(const eng::Vec2& p) const {
    if (tileSize <= 0 || getChildByTag(kDetailTag)) return -1;
    const float dx = p.x - gridTopLeft.x, dy = gridTopLeft.y - p.y;
    if (dx < 0 || dy < 0) return -1;
    const int col = static_cast<int>(dx / tileSize), row = static_cast<int>(dy / tileSize);
    if (col >= columns) return -1;
    const int k = row * columns + col;
    return k < static_cast<int>(content_.kanji.size()) ? k : -1;
}

bool ProgressScene::touchBegan(eng::Touch* t) { return tileAt(t->getLocation()) >= 0; }

void ProgressScene::showDetail(int k) {
    if (k < 0 || k >= static_cast<int>(content_.kanji.size())) return;
    if (auto* old = getChildByTag(kDetailTag)) old->removeFromParent(true);
    eng::AudioEngine::getInstance().playEffect(kTapSound, false, 1.f, 0.f, 1.f);
    const GradeKanji& kanji = content_.kanji[static_cast<size_t>(k)];
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, vw = visibleSize.width, vh = visibleSize.height;

    auto* layer = eng::Node::create();
    layer->setName("detail");
    addChild(layer, kDetailZ, kDetailTag);
    auto* dim = eng::ColorLayer::create(kDim, vw, vh);
    dim->setPosition(visibleOrigin);
    layer->addChild(dim);

    const size_t shown = std::min(kanji.words.size(), static_cast<size_t>(kMostWords));
    const bool more = kanji.words.size() > shown;
    const float pw = std::min(kPanelWidth, vw - 2 * kMargin);
    const float ph = kPanelPadding * 3 + kBigKanjiSize + kBadgeBorder + kLineHeight * (shown + (more ? 1 : 0)) + kLineHeight;
    auto* panel = eng::ColorLayer::create(kPaper, pw, ph);
    panel->setPosition(ox + (vw - pw) / 2, oy + (vh - ph) / 2);
    layer->addChild(panel);

    const Mastery state = tiles_[static_cast<size_t>(k)];
    auto* badge = eng::ColorLayer::create(lookOf(state).back, kBigKanjiSize + kBadgeBorder, kBigKanjiSize + kBadgeBorder);
    badge->setPosition(kPanelPadding, ph - kPanelPadding - kBigKanjiSize - 8);
    panel->addChild(badge);
    auto* big = eng::Label::createWithTTF(kanji.kanji, kKanjiFont, kBigKanjiSize);
    big->setTextColor(lookOf(state).text);
    big->setPosition((kBigKanjiSize + kBadgeBorder) / 2, (kBigKanjiSize + kBadgeBorder) / 2);
    badge->addChild(big);
    auto* stateName = uiLabel(text(masteryKey(state), masteryFallback(state)), kWordFontSize);
    stateName->setAnchorPoint(eng::Vec2(0, 0.5f));
    stateName->setPosition(kPanelPadding * 2 + kBigKanjiSize + kBadgeBorder, badge->getPositionY() + (kBigKanjiSize + kBadgeBorder) / 2);
    panel->addChild(stateName);

    float y = badge->getPositionY() - kPanelPadding - kLineHeight / 2;
    for (size_t i = 0; i < shown; ++i) {
        const int index = kanji.words[i];
        const GradeWord& w = content_.words[static_cast<size_t>(index)];
        const Mastery m = words_[static_cast<size_t>(index)];
        auto* swatch = eng::ColorLayer::create(lookOf(m).back, kSwatch, kSwatch);
        swatch->setPosition(kPanelPadding, y - kSwatch / 2);
        panel->addChild(swatch);
        auto* word = eng::Label::createWithTTF(w.word + "（" + w.reading + "）", kKanjiFont, kWordFontSize);
        word->setTextColor(kInk);
        word->setAnchorPoint(eng::Vec2(0, 0.5f));
        word->setPosition(kPanelPadding + kSwatch + 4, y);
        word->setName("detailWord");
        panel->addChild(word);
        auto* how = uiLabel(text(masteryKey(m), masteryFallback(m)), kStateFontSize, kFaintInk);
        how->setAnchorPoint(eng::Vec2(1, 0.5f));
        how->setPosition(pw - kPanelPadding, y);
        how->setName("detailState");
        panel->addChild(how);
        y -= kLineHeight;
    }
    if (more) {
        auto* rest = uiLabel("…", kWordFontSize, kFaintInk);
        rest->setPosition(pw / 2, y);
        panel->addChild(rest);
        y -= kLineHeight;
    }
    auto* hint = uiLabel(text("progressCloseHint", "Tap to close"), kStateFontSize, kFaintInk);
    hint->setPosition(pw / 2, kPanelPadding + kLineHeight / 2 - 4);
    panel->addChild(hint);

    auto* catcher = touchCatcher(visibleOrigin, visibleSize, [this](eng::MenuItem*) {
        if (auto* d = getChildByTag(kDetailTag)) d->removeFromParent(true);
    });
    addButton(layer, catcher, 1);
}

void ProgressScene::openChildren() {
    if (auto* layer = ChildrenLayer::create(grade_)) addChild(layer, kChildrenZ);
}

void ProgressScene::close() {
    // Back as if from the drill menu: the home screen skips its cover and keeps the music.
    SaveData::saveInt(keys::kWhereFrom, 2);
    if (auto* home = routes::home())
        eng::Director::getInstance().replaceScene(eng::FadeTransition::create(kFadeSeconds, home));
}

} // namespace yomineko
