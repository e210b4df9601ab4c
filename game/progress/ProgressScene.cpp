#include "game/progress/ProgressScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/Engine.h"
#include "engine/platform/Calendar.h"
#include "game/common/Buttons.h"
#include "game/common/Curriculum.h"
#include "game/common/ParentsLook.h"
#include "game/common/Routes.h"
#include "game/common/SaveData.h"
#include "game/common/SaveKeys.h"
#include "game/content/LocalizedString.h"
#include "game/family/ChildrenLayer.h"
#include "game/family/BackupLayer.h"
#include "game/family/DeviceNote.h"
#include "game/family/Family.h"
#include "game/progress/MasteryLook.h"
#include "game/review/ReviewRecords.h"

namespace yomineko {

namespace {

// ---- screen (top to bottom; design points from the visible edges) ----
using parents::kPaper;
using parents::kInk;
using parents::kFaintInk;
constexpr const char* kKanjiFont = "BRONSAFONT_B.ttf"; // the quiz's own letters
constexpr float kMargin = 6.f;
// Rows of touch boxes (kSmallestTouch high) that meet but never overlap: the header's
// buttons, then the grade tabs, then the tiles.
constexpr float kHeaderY = kSmallestTouch / 2;    // below the top edge
constexpr float kHeaderFontSize = 12.f, kTitleFontSize = 13.f;
constexpr float kSmallestTitle = 0.75f;           // of the title's size: smaller is left out
constexpr float kPillPadding = 6.f;
constexpr float kTabsY = kSmallestTouch * 1.5f;   // below the top edge
constexpr float kTabSize = 30.f, kTabFontSize = 13.f; // drawn; the touch box is kSmallestTouch
constexpr eng::Color4B kTabColour = parents::kPlainButton, kTabChosen = parents::kChosen;
constexpr float kGridTop = kSmallestTouch * 2;     // below the top edge
constexpr float kGridBottom = 140.f;              // above the bottom edge
// A page of tiles, each a touch box at least kSmallestTouch square, over a row for the pager
// (◀, "1-28 / 191", ▶); what is left of the height stays free above the legend.
constexpr float kPagerRow = kSmallestTouch;
constexpr float kPagerFontSize = 12.f, kPageLineFontSize = 10.f;
// Of the tile: the kanji's size and centre (left of the top-right corner, which holds the
// state's mark, so that the two never meet), the mark's size; the gap between drawn tiles.
constexpr float kTileGap = 3.f, kTileFont = 0.5f, kTileKanjiX = 0.36f, kTileKanjiY = 0.42f, kTileMark = 0.34f;
constexpr float kLegendY1 = 128.f, kLegendY2 = 113.f, kSwatch = 12.f, kLegendFontSize = 10.f;
constexpr float kChartTitleY = 97.f, kChartFontSize = 10.f;
constexpr float kBarsBottom = 38.f, kBarsTop = 80.f, kBarWidth = 0.6f; // of a day's slot
constexpr float kDayLabelY = 28.f, kDayFontSize = 9.f, kValueFontSize = 9.f, kValueRise = 6.f;
constexpr eng::Color4B kBarColour{35, 70, 130, 255}, kAxisColour{200, 185, 170, 255};
constexpr float kTotalsY = 11.f, kTotalsFontSize = 10.f;

const MasteryLook& lookOf(Mastery m) { return masteryLook(m); }

// ---- word list over the picture, a page at a time ----
constexpr int kPageTag = 50, kGridTag = 51;
constexpr int kDetailZ = 100;
constexpr int kDetailTag = 100;
constexpr eng::Color4B kDim{0, 0, 0, 120};
constexpr float kPanelWidth = 280.f, kPanelPadding = 10.f;
constexpr float kBigKanjiSize = 40.f, kLineHeight = 20.f, kWordFontSize = 12.f, kStateFontSize = 10.f;
constexpr float kBadgeBorder = 8.f;               // the big kanji's tile round the letter
constexpr int kMostWordsOnAPage = 12;
constexpr float kWordPagerRow = kSmallestTouch + 4.f;

// ---- overlays, sounds ----
constexpr int kChildrenZ = 200;
constexpr const char* kTapSound = "Cat_Meow.mp3";
constexpr float kFadeSeconds = 0.5f;
using curriculum::kGrades;
constexpr int kDrills = curriculum::kDrillsPerGrade, kQuestions = curriculum::kQuestionsPerDrill;

const char* text(const char* key, const char* fallback) { return LocalizedString(key, fallback); }

eng::Label* uiLabel(const std::string& s, float size, const eng::Color4B& colour = kInk) {
    return parents::label(s, size, colour);
}

const char* masteryFallback(Mastery m) {
    static constexpr const char* kNames[] = {"Not met yet", "Met", "Read right", "Missed, in review", "Learned"};
    return kNames[static_cast<int>(m)];
}

// A label button on a pill of colour back, its touch box at least kSmallestTouch each way.
eng::LabelMenuItem* pillButton(const std::string& s, float size, const eng::Color4B& back, eng::MenuCallback cb,
                               float minWidth = 0.f, float minHeight = 0.f) {
    return yomineko::pillButton(uiLabel(s, size), back, kPillPadding, std::move(cb), minWidth, minHeight);
}

// The state's mark in the top-right corner of a tile (or swatch) of side size.
// The state's mark in the tile's top-right corner, beside its kanji; a swatch with no kanji
// (centred) carries it in its middle.
eng::Label* addMark(eng::Node* tile, Mastery m, float size, float fontSize, bool centred = false) {
    const MasteryLook& look = lookOf(m);
    if (!*look.mark) return nullptr;
    auto* mark = eng::Label::createWithTTF(look.mark, kKanjiFont, fontSize);
    mark->setTextColor(look.text);
    mark->setAnchorPoint(centred ? eng::Vec2(0.5f, 0.5f) : eng::Vec2(1, 1));
    mark->setPosition(centred ? eng::Vec2(size / 2, size / 2) : eng::Vec2(size - 1, size));
    mark->setName("mark");
    tile->addChild(mark);
    return mark;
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
    // A progress file dropped on the window (or picked) while the parents' area is open.
    BackupLayer::takeFilesWhileShown(this, grade_);
    return true;
}

void ProgressScene::makeInterface() {
    auto* paper = eng::ColorLayer::create(kPaper, visibleSize.width, visibleSize.height);
    paper->setPosition(visibleOrigin);
    addChild(paper, 0);
    buildHeader();
    showGrade(grade_);
}

void ProgressScene::buildHeader() {
    const float ox = visibleOrigin.x, vw = visibleSize.width, top = visibleOrigin.y + visibleSize.height;
    auto* back = pillButton(std::string("◀ ") + text("progressBack", "Back"), kHeaderFontSize, kTabColour,
                            [this](eng::MenuItem*) { close(); });
    back->setPosition(ox + kMargin + back->getContentSize().width / 2, top - kHeaderY);
    addButton(this, back, 2);

    const Child child = Family::active();
    const bool several = Family::children().size() > 1;
    const std::string who = several ? child.name : std::string(text("childrenButton", "Children"));
    const eng::Color3B c = childColour(child.colour);
    auto* children = pillButton(who + " ▼", kHeaderFontSize, several ? eng::Color4B(c.r, c.g, c.b, 255) : kTabColour,
                                [this](eng::MenuItem*) { openChildren(); });
    children->setPosition(ox + vw - kMargin - children->getContentSize().width / 2, top - kHeaderY);
    addButton(this, children, 2);

    // The title between the two buttons, smaller where they leave little room; left out
    // where it would come out too small to read.
    auto* title = uiLabel(text("progressTitle", "Progress"), kTitleFontSize);
    const float left = back->getPositionX() + back->getContentSize().width / 2;
    const float right = children->getPositionX() - children->getContentSize().width / 2;
    title->setPosition((left + right) / 2, top - kHeaderY);
    const float fit = (right - left - 2 * kMargin) / title->getContentSize().width;
    if (fit < 1.f) title->setScale(fit);
    title->setVisible(fit >= kSmallestTitle);
    addChild(title, 1);

    // The tabs' touch boxes side by side; the drawn tabs have a gap between them. A narrow
    // screen puts them in two rows of three under the word "grade".
    auto* gradeLabel = uiLabel(text("progressGrade", "Grade"), kTabFontSize);
    const float labelWidth = gradeLabel->getContentSize().width + kMargin;
    const bool oneRow = labelWidth + kGrades * kSmallestTouch <= vw - 2 * kMargin;
    const int perRow = oneRow ? kGrades : (kGrades + 1) / 2;
    tabRows_ = oneRow ? 1 : 2;
    const float rowWidth = labelWidth + perRow * kSmallestTouch;
    const float tabsLeft = ox + (vw - rowWidth) / 2;
    gradeLabel->setPosition(tabsLeft + gradeLabel->getContentSize().width / 2, top - kTabsY - (tabRows_ - 1) * kSmallestTouch / 2);
    addChild(gradeLabel, 1);
    for (int g = 1; g <= kGrades; ++g) {
        auto* tab = pillButton(std::to_string(g), kTabFontSize, kTabColour, [this, g](eng::MenuItem*) { showGrade(g); },
                               kTabSize, kTabSize);
        const int row = (g - 1) / perRow, column = (g - 1) % perRow;
        tab->setPosition(tabsLeft + labelWidth + column * kSmallestTouch + kSmallestTouch / 2, top - kTabsY - row * kSmallestTouch);
        tab->setTag(g);
        tabPills.push_back(pillOf(tab));
        addButton(this, tab, 2);
    }
}

void ProgressScene::readStore() {
    words_.clear();
    tiles_.clear();
    answered_.clear();
    std::vector<bool> finished(kDrills + 1, false);
    for (int d = 1; d <= kDrills; ++d) finished[static_cast<size_t>(d)] = SaveData::loadIntf(keys::kDrillLevelFormat, grade_, d) > 0;
    // The grade's cleared flags and cards in one query each, not a few reads a word.
    const int drills = curriculum::drillsOf(grade_);
    auto slotOf = [](int d, int q) { return static_cast<size_t>((d - 1) * kQuestions + (q - 1)); };
    std::vector<bool> cleared(static_cast<size_t>(drills * kQuestions), false);
    const std::string clearPrefix = eng::format(keys::kQuestionClearPrefixFormat, grade_);
    SaveData::forEachIntWithPrefix(clearPrefix, [&](std::string_view key, int32_t value) {
        int d = 0, q = 0;
        char tail[16] = {};
        if (std::sscanf(std::string(key.substr(clearPrefix.size())).c_str(), "%d_%d_%15s", &d, &q, tail) != 3) return;
        if (d < 1 || d > drills || q < 1 || q > kQuestions || std::string_view(tail) != "is_clear") return;
        cleared[slotOf(d, q)] = value == 1;
    });
    const std::vector<review::Card> cards = ReviewRecords::loadCards(grade_);
    for (const GradeWord& w : content_.words) {
        WordEvidence e;
        const bool known = w.drill >= 1 && w.drill <= drills && w.question >= 1 && w.question <= kQuestions;
        e.cleared = known && cleared[slotOf(w.drill, w.question)];
        e.drillFinished = known && finished[static_cast<size_t>(w.drill)];
        e.reviewBox = known ? cards[slotOf(w.drill, w.question)].box : 0;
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
    // From the bottom up: each part tells the next how far it pushed it up.
    buildTotals(page);
    buildChart(page);
    buildLegend(page);
    layOutGrid();
    showTilePage(0);
    for (size_t t = 0; t < tabPills.size(); ++t) {
        const eng::Color4B c = static_cast<int>(t) + 1 == g ? kTabChosen : kTabColour;
        tabPills[t]->setColor(eng::Color3B(c.r, c.g, c.b));
    }
}

void ProgressScene::layOutGrid() {
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, vw = visibleSize.width, vh = visibleSize.height;
    const float gridTop = kGridTop + (tabRows_ - 1) * kSmallestTouch;
    const float width = vw - 2 * kMargin, height = vh - gridTop - kGridBottom - upperLift_ - kPagerRow;
    grid_ = tileGrid(static_cast<int>(content_.kanji.size()), width, height, kSmallestTouch);
    gridTopLeft = eng::Vec2(ox + (vw - grid_.tile * grid_.columns) / 2, oy + vh - gridTop);
    // Under a full page, so that it stays in one place on a last page that is not full.
    pagerY_ = gridTopLeft.y - grid_.rows * grid_.tile - kPagerRow / 2;
}

int ProgressScene::tilePages() const {
    const int count = static_cast<int>(content_.kanji.size());
    return std::max(1, (count + grid_.perPage() - 1) / grid_.perPage());
}

void ProgressScene::showTilePage(int p) {
    auto* page = getChildByTag(kPageTag);
    if (!page) return;
    if (auto* old = page->getChildByTag(kGridTag)) old->removeFromParent(true);
    tilePage_ = std::clamp(p, 0, tilePages() - 1);
    const int count = static_cast<int>(content_.kanji.size());
    const int first = tilePage_ * grid_.perPage(), end = std::min(count, first + grid_.perPage());
    auto* grid = eng::Node::create();
    page->addChild(grid, 0, kGridTag);
    buildTiles(grid, first, end);
    buildPager(grid, first, end);
}

void ProgressScene::buildTiles(eng::Node* grid, int first, int end) {
    const float cell = grid_.tile, side = cell - kTileGap;
    // One menu for the page: a touch goes to the tile whose cell it falls in, gap included.
    auto* tiles = eng::Menu::create();
    for (int k = first; k < end; ++k) {
        const Mastery state = tiles_[static_cast<size_t>(k)];
        const MasteryLook& look = lookOf(state);
        auto* item = eng::ImageMenuItem::create("", "", [this, k](eng::MenuItem*) { showDetail(k); });
        item->setContentSize(eng::Size(cell, cell));
        const int slot = k - first;
        item->setPosition(gridTopLeft.x + (slot % grid_.columns + 0.5f) * cell,
                          gridTopLeft.y - (slot / grid_.columns + 0.5f) * cell);
        item->setName("tile");
        item->setTag(k);
        auto* tile = eng::ColorLayer::create(look.back, side, side);
        tile->setPosition(kTileGap / 2, kTileGap / 2);
        tile->setName("tileFace");
        item->addChild(tile);
        // The tile's labels as laid out and rasterised when the page was shown before.
        TileLabels& labels = tileLabels_[{grade_, k}];
        if (labels.kanji && labels.kanjiSize == side * kTileFont) {
            labels.kanji->removeFromParent(false);
        } else {
            auto* made = eng::Label::createWithTTF(content_.kanji[static_cast<size_t>(k)].kanji, kKanjiFont,
                                                   side * kTileFont);
            made->setName("tileKanji");
            labels.kanji = made;
            labels.kanjiSize = side * kTileFont;
            labels.markMade = false;
        }
        auto* kanji = static_cast<eng::Label*>(labels.kanji.get());
        kanji->setTextColor(look.text);
        kanji->setPosition(side * kTileKanjiX, side * kTileKanjiY);
        tile->addChild(kanji);
        if (!labels.markMade || labels.markOf != state) {
            labels.markMade = true;
            labels.markOf = state;
            labels.mark = addMark(tile, state, side, std::max(side * kTileMark, parents::kSmallestText));
        } else if (labels.mark && !labels.mark->getParent()) {
            tile->addChild(labels.mark.get());
        } else if (labels.mark && labels.mark->getParent() != tile) {
            labels.mark->removeFromParent(false);
            tile->addChild(labels.mark.get());
        }
        tiles->addChild(item);
    }
    grid->addChild(tiles);
    keptPages_.push_back({grade_, first, end});
    if (keptPages_.size() > kKeptPages) keptPages_.erase(keptPages_.begin());
    for (auto it = tileLabels_.begin(); it != tileLabels_.end();) {
        const int g = it->first.first, k = it->first.second;
        const bool kept = std::any_of(keptPages_.begin(), keptPages_.end(),
                                      [&](const ShownPage& p) { return p.grade == g && k >= p.first && k < p.end; });
        it = kept ? std::next(it) : tileLabels_.erase(it);
    }
}

void ProgressScene::buildPager(eng::Node* grid, int first, int end) {
    const float cx = visibleOrigin.x + visibleSize.width / 2;
    const int count = static_cast<int>(content_.kanji.size());
    auto* line = uiLabel(count > 0 ? eng::format("%d-%d / %d", first + 1, end, count) : std::string(),
                         kPageLineFontSize, kFaintInk);
    line->setPosition(cx, pagerY_);
    line->setName("tilePage");
    grid->addChild(line);
    if (tilePages() < 2) return;
    // The buttons at the grid's own edges, so that they stand under its first and last column.
    const float left = gridTopLeft.x + kSmallestTouch / 2;
    const float right = gridTopLeft.x + grid_.tile * grid_.columns - kSmallestTouch / 2;
    const int p = tilePage_;
    auto* earlier = pillButton("◀", kPagerFontSize, parents::kPlainButton,
                               [this, p](eng::MenuItem*) { showTilePage(p - 1); }, kTabSize, kTabSize);
    earlier->setPosition(left, pagerY_);
    earlier->setVisible(p > 0);
    earlier->setName("tilesEarlier");
    addButton(grid, earlier, 1);
    auto* later = pillButton("▶", kPagerFontSize, parents::kPlainButton,
                             [this, p](eng::MenuItem*) { showTilePage(p + 1); }, kTabSize, kTabSize);
    later->setPosition(right, pagerY_);
    later->setVisible(p + 1 < tilePages());
    later->setName("tilesLater");
    addButton(grid, later, 1);
}

void ProgressScene::buildLegend(eng::Node* page) {
    const float ox = visibleOrigin.x, oy = visibleOrigin.y + upperLift_, vw = visibleSize.width;
    const Mastery order[] = {Mastery::NotMet, Mastery::Met, Mastery::ReadRight, Mastery::Missed, Mastery::Learned};
    for (int i = 0; i < 5; ++i) {
        const bool first = i < 3;
        const float slot = first ? vw / 3 : vw / 2;
        const float x = ox + slot * (first ? i : i - 3) + kMargin;
        const float y = oy + (first ? kLegendY1 : kLegendY2);
        auto* swatch = eng::ColorLayer::create(lookOf(order[i]).back, kSwatch, kSwatch);
        swatch->setPosition(x, y - kSwatch / 2);
        swatch->setName("swatch");
        addMark(swatch, order[i], kSwatch, kLegendFontSize, true);
        page->addChild(swatch);
        auto* name = uiLabel(text(masteryKey(order[i]), masteryFallback(order[i])), kLegendFontSize);
        name->setAnchorPoint(eng::Vec2(0, 0.5f));
        name->setPosition(x + kSwatch + 3, y);
        // A long name on a narrow screen closes up to its slot's end, never below the
        // smallest text of these screens.
        const float room = (i == 2 || i == 4 ? ox + vw - 2 : x + slot - kMargin) - name->getPositionX();
        const float wide = name->getContentSize().width;
        if (wide > room) name->setScale(std::max(room / wide, parents::kSmallestText / kLegendFontSize));
        page->addChild(name);
    }
}

void ProgressScene::buildChart(eng::Node* page) {
    const float ox = visibleOrigin.x, vw = visibleSize.width;
    const float oy = visibleOrigin.y + chartLift_;
    auto* title = uiLabel(text("progressChart", "Questions answered a day, all grades (14 days)"), kChartFontSize);
    const float oneLine = title->getContentSize().height;
    title->setWidth(vw - 2 * kMargin);
    title->setHorizontalAlignment(eng::TextHAlignment::Center);
    upperLift_ = chartLift_ + title->getContentSize().height - oneLine;
    title->setPosition(ox + vw / 2, oy + kChartTitleY + (title->getContentSize().height - oneLine) / 2);
    page->addChild(title);

    const std::vector<ChartDay> days = chartDays(today_, kChartDays);
    const int most = std::max(1, *std::max_element(answered_.begin(), answered_.end()));
    const float slot = (vw - 2 * kMargin) / kChartDays;
    std::vector<eng::Label*> dayLabels;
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
            value->setPosition(cx, oy + kBarsBottom + h + kValueRise);
            page->addChild(value);
        }
        auto* day = uiLabel(days[static_cast<size_t>(i)].label, kDayFontSize,
                            i == kChartDays - 1 ? kInk : kFaintInk);
        day->setPosition(cx, oy + kDayLabelY);
        day->setName("dayLabel");
        dayLabels.push_back(day);
    }
    // Where the days are narrower than their labels, every other label from today back, the
    // month's first days kept (the first bar's date goes when it would touch its neighbour).
    const auto touches = [](const eng::Node* a, const eng::Node* b) {
        return std::fabs(a->getPositionX() - b->getPositionX()) * 2 <
               a->getContentSize().width + b->getContentSize().width + 2;
    };
    eng::Node* right = nullptr;
    for (int i = kChartDays - 1; i >= 0; --i) {
        eng::Label* day = dayLabels[static_cast<size_t>(i)];
        const bool monthStart = day->getString().find('/') != std::string::npos && i > 0;
        if (right && touches(day, right) && !monthStart) continue;
        if (right && touches(day, right)) right->setVisible(false);
        page->addChild(day);
        right = day;
    }
}

void ProgressScene::buildTotals(eng::Node* page) {
    int stamped = 0, cleared = 0, learned = 0;
    for (int d = 1; d <= kDrills; ++d) {
        if (SaveData::loadIntf(keys::kDrillLevelFormat, grade_, d) > 0) ++stamped;
        for (int q = 1; q <= kQuestions; ++q) cleared += SaveData::loadIntf(keys::kQuestionClearFormat, grade_, d, q) == 1;
    }
    for (Mastery m : words_) learned += m == Mastery::Learned;
    // The three totals on one line, or where the screen is too narrow on as few lines as they
    // fit on, a total never broken in two; the chart and the tiles move up to make room.
    const std::string pieces[] = {
        std::string(text("progressDrills", "Drills stamped")) + " " + std::to_string(stamped) + "/" + std::to_string(kDrills),
        std::string(text("progressCleared", "Questions cleared")) + " " + std::to_string(cleared) + "/" +
            std::to_string(content_.words.size()),
        std::string(text("progressWordsLearned", "Words learned")) + " " + std::to_string(learned)};
    const float room = visibleSize.width - 2 * kMargin;
    std::string lines, line;
    int count = 1;
    for (const std::string& piece : pieces) {
        const std::string longer = line.empty() ? piece : line + "   " + piece;
        if (line.empty() || uiLabel(longer, kTotalsFontSize)->getContentSize().width <= room) {
            line = longer;
            continue;
        }
        lines += line + "\n";
        line = piece;
        ++count;
    }
    lines += line;
    auto* totals = uiLabel(lines, kTotalsFontSize);
    totals->setHorizontalAlignment(eng::TextHAlignment::Center);
    const float lineHeight = totals->getContentSize().height / static_cast<float>(count);
    // Under the totals, the host's line about this device (the browser: whether it keeps the
    // progress); the totals and everything above move up by its height.
    const float cx = visibleOrigin.x + visibleSize.width / 2;
    float noteHeight = 0.f;
    if (auto* note = makeDeviceNote(room)) {
        noteHeight = note->getContentSize().height;
        note->setPosition(cx, visibleOrigin.y + kTotalsY + (noteHeight - lineHeight) / 2);
        page->addChild(note);
    }
    chartLift_ = lineHeight * static_cast<float>(count - 1) + noteHeight;
    totals->setPosition(cx, visibleOrigin.y + kTotalsY + noteHeight + lineHeight * static_cast<float>(count - 1) / 2);
    totals->setName("totals");
    page->addChild(totals);
}

void ProgressScene::showDetail(int k, int page) {
    if (k < 0 || k >= static_cast<int>(content_.kanji.size())) return;
    if (auto* old = getChildByTag(kDetailTag)) old->removeFromParent(true);
    if (page == 0) eng::AudioEngine::getInstance().playEffect(kTapSound, false, 1.f, 0.f, 1.f);
    const GradeKanji& kanji = content_.kanji[static_cast<size_t>(k)];
    const float ox = visibleOrigin.x, oy = visibleOrigin.y, vw = visibleSize.width, vh = visibleSize.height;

    auto* layer = eng::Node::create();
    layer->setName("detail");
    addChild(layer, kDetailZ, kDetailTag);
    auto* dim = eng::ColorLayer::create(kDim, vw, vh);
    dim->setPosition(visibleOrigin);
    layer->addChild(dim);
    // Under the panel's buttons: a tap anywhere else closes the list.
    auto* catcher = touchCatcher(visibleOrigin, visibleSize, [this](eng::MenuItem*) {
        if (auto* d = getChildByTag(kDetailTag)) d->removeFromParent(true);
    });
    addButton(layer, catcher, 1);

    // A page of words at a time, with ◀ ▶ where there is more than one page.
    const int count = static_cast<int>(kanji.words.size());
    const int pages = std::max(1, (count + kMostWordsOnAPage - 1) / kMostWordsOnAPage);
    page = std::clamp(page, 0, pages - 1);
    const int first = page * kMostWordsOnAPage;
    const int shown = std::min(kMostWordsOnAPage, count - first);
    const float pw = std::min(kPanelWidth, vw - 2 * kMargin);
    const float ph = kPanelPadding * 3 + kBigKanjiSize + kBadgeBorder + kLineHeight * kMostWordsOnAPage + kWordPagerRow;
    auto* panel = eng::ColorLayer::create(kPaper, pw, ph);
    const float px = ox + (vw - pw) / 2, py = oy + (vh - ph) / 2;
    panel->setPosition(px, py);
    layer->addChild(panel, 2);

    const Mastery state = tiles_[static_cast<size_t>(k)];
    const float badgeSide = kBigKanjiSize + kBadgeBorder;
    auto* badge = eng::ColorLayer::create(lookOf(state).back, badgeSide, badgeSide);
    badge->setPosition(kPanelPadding, ph - kPanelPadding - badgeSide);
    panel->addChild(badge);
    auto* big = eng::Label::createWithTTF(kanji.kanji, kKanjiFont, kBigKanjiSize);
    big->setTextColor(lookOf(state).text);
    big->setPosition(badgeSide / 2, badgeSide / 2);
    badge->addChild(big);
    addMark(badge, state, badgeSide, kStateFontSize + 2);
    auto* stateName = uiLabel(text(masteryKey(state), masteryFallback(state)), kWordFontSize);
    stateName->setAnchorPoint(eng::Vec2(0, 0.5f));
    stateName->setPosition(kPanelPadding * 2 + badgeSide, badge->getPositionY() + badgeSide / 2);
    panel->addChild(stateName);

    float y = badge->getPositionY() - kPanelPadding - kLineHeight / 2;
    for (int i = first; i < first + shown; ++i) {
        const int index = kanji.words[static_cast<size_t>(i)];
        const GradeWord& w = content_.words[static_cast<size_t>(index)];
        const Mastery m = words_[static_cast<size_t>(index)];
        auto* swatch = eng::ColorLayer::create(lookOf(m).back, kSwatch, kSwatch);
        swatch->setPosition(kPanelPadding, y - kSwatch / 2);
        addMark(swatch, m, kSwatch, kStateFontSize);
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

    const float pagerY = py + kPanelPadding + kWordPagerRow / 2;
    auto* hint = uiLabel(pages > 1 ? eng::format("%d / %d", page + 1, pages) : text("progressCloseHint", "Tap to close"),
                         kStateFontSize, kFaintInk);
    hint->setPosition(px + pw / 2, pagerY);
    hint->setName("detailPage");
    layer->addChild(hint, 3);
    if (pages > 1) {
        auto* earlier = pillButton("◀", kWordFontSize, parents::kPlainButton,
                                   [this, k, page](eng::MenuItem*) { showDetail(k, page - 1); }, kTabSize, kTabSize);
        earlier->setPosition(px + kPanelPadding + kSmallestTouch / 2, pagerY);
        earlier->setVisible(page > 0);
        earlier->setName("detailEarlier");
        addButton(layer, earlier, 3);
        auto* later = pillButton("▶", kWordFontSize, parents::kPlainButton,
                                 [this, k, page](eng::MenuItem*) { showDetail(k, page + 1); }, kTabSize, kTabSize);
        later->setPosition(px + pw - kPanelPadding - kSmallestTouch / 2, pagerY);
        later->setVisible(page + 1 < pages);
        later->setName("detailLater");
        addButton(layer, later, 3);
    }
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
