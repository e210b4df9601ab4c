#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/progress/GradeKanji.h"
#include "game/progress/ProgressRules.h"

namespace eng {
class Node;
class Scene;
} // namespace eng

namespace yomineko {

// The parents' picture of one child's progress in one grade: every kanji the grade teaches
// as a coloured tile (not met yet, met, read right, missed recently, learned), a page of
// finger-sized tiles at a time; a tap on a tile lists its words and how each went; under the
// tiles the questions answered on each of the last 14 days and the grade's totals. Reads the
// store only (the grade tabs and pages change what is shown, nothing is saved); the
// children's button opens the list of children.
class ProgressScene : public eng::Layer {
public:
    static constexpr int kChartDays = 14;

    // grade 1-6; 0 = the grade chosen last on the home screen (1 when none).
    static eng::Scene* createScene(int grade = 0);
    static ProgressScene* create(int grade = 0);

    void makeInterface();
    // Shows grade g (1-6) in place of the one shown, from its first page of tiles.
    void showGrade(int g);
    // The tiles of page p (0 first; clamped to the grade's pages) in place of the ones shown:
    // as many whole rows of finger-sized tiles as the screen holds, ◀ ▶ between the pages.
    void showTilePage(int p);
    // The word list of kanji index k of the grade shown, over the picture, a page of words at
    // a time (page 0 first, ◀ ▶ turn); a tap beside the buttons closes it.
    void showDetail(int k, int page = 0);
    // Back to the home screen (as if back from the drill menu: no cover).
    void close();

    // What is shown, for tests: the grade, each tile's mastery (kanji order), the bars.
    int gradeShown() const { return grade_; }
    const GradeContent& content() const { return content_; }
    const std::vector<Mastery>& tiles() const { return tiles_; }
    const std::vector<Mastery>& words() const { return words_; }
    const std::vector<int>& answeredPerDay() const { return answered_; }
    // The tile pages of the grade shown: the page shown (0 first), how many, tiles on a full page.
    int tilePage() const { return tilePage_; }
    int tilePages() const;
    int tilesPerPage() const { return grid_.perPage(); }

protected:
    ProgressScene() = default;
    bool initWithGrade(int grade);

private:
    void readStore();
    void buildHeader();
    void layOutGrid();
    // The tiles of kanji [first, end) of the grade shown, as buttons that open the kanji's
    // words, in the cells of the grid laid out (first in the top-left cell), added to grid.
    // Everything about how a tile looks is made here.
    void buildTiles(eng::Node* grid, int first, int end);
    void buildPager(eng::Node* grid, int first, int end);
    void buildLegend(eng::Node* page);
    void buildChart(eng::Node* page);
    void buildTotals(eng::Node* page);
    void openChildren();

    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    int grade_ = 1;
    GradeContent content_;
    std::vector<Mastery> words_;   // per word of content_
    std::vector<Mastery> tiles_;   // per kanji of content_
    std::vector<int> answered_;    // per chart day, oldest first
    // The tiles' labels once laid out and rasterised, by grade and kanji index, of the last
    // kKeptPages pages shown (a page turned back, a tab shown again draws them at once; their
    // rasters are all the picture keeps, whatever the number of pages seen).
    struct TileLabels {
        eng::RefPtr<eng::Node> kanji, mark; // mark: none for a state without one
        float kanjiSize = 0.f;
        bool markMade = false;
        Mastery markOf = Mastery::NotMet;
    };
    static constexpr size_t kKeptPages = 2;
    std::map<std::pair<int, int>, TileLabels> tileLabels_;
    struct ShownPage {
        int grade, first, end;
    };
    std::vector<ShownPage> keptPages_; // oldest first
    int today_ = 0;
    // Grid of the grade shown: its cells, the top-left corner of the first (world points),
    // the middle of the row under it where the pager stands, the page of tiles shown.
    TileGrid grid_;
    eng::Vec2 gridTopLeft;
    float pagerY_ = 0.f;
    int tilePage_ = 0;
    std::vector<eng::Node*> tabPills; // the grade tabs' backgrounds, children of their labels
    int tabRows_ = 1;                 // the grade tabs' rows: two on a narrow screen
    // How far the totals' extra lines push the chart up, and those and the chart title's the
    // legend and the tiles (points; 0 where every line fits).
    float chartLift_ = 0.f, upperLift_ = 0.f;
};

} // namespace yomineko
