#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "game/progress/GradeKanji.h"
#include "game/progress/ProgressRules.h"

namespace eng {
class Node;
class Scene;
class Touch;
} // namespace eng

namespace yomineko {

// The parents' picture of one child's progress in one grade: every kanji the grade teaches
// as a coloured tile (not met yet, met, read right, missed recently, learned), a tap on a
// tile lists its words and how each went; under the tiles the questions answered on each of
// the last 14 days and the grade's totals. Reads the store only (the grade tabs change
// what is shown, nothing is saved); the children's button opens the list of children.
class ProgressScene : public eng::Layer {
public:
    static constexpr int kChartDays = 14;

    // grade 1-6; 0 = the grade chosen last on the home screen (1 when none).
    static eng::Scene* createScene(int grade = 0);
    static ProgressScene* create(int grade = 0);

    void makeInterface();
    // Shows grade g (1-6) in place of the one shown.
    void showGrade(int g);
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

protected:
    ProgressScene() = default;
    bool initWithGrade(int grade);

private:
    void readStore();
    void buildHeader();
    void buildGrid(eng::Node* page);
    void buildLegend(eng::Node* page);
    void buildChart(eng::Node* page);
    void buildTotals(eng::Node* page);
    bool touchBegan(eng::Touch* t);
    int tileAt(const eng::Vec2& p) const;
    void openChildren();

    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    int grade_ = 1;
    GradeContent content_;
    std::vector<Mastery> words_;   // per word of content_
    std::vector<Mastery> tiles_;   // per kanji of content_
    std::vector<int> answered_;    // per chart day, oldest first
    int today_ = 0;
    // Grid geometry of the grade shown (world points).
    eng::Vec2 gridTopLeft;
    float tileSize = 0.f;
    int columns = 1;
    std::vector<eng::Node*> tabPills; // the grade tabs' backgrounds, children of their labels
    int tabRows_ = 1;                 // the grade tabs' rows: two on a narrow screen
    // How far the totals' extra lines push the chart up, and those and the chart title's the
    // legend and the tiles (points; 0 where every line fits).
    float chartLift_ = 0.f, upperLift_ = 0.f;
};

} // namespace yomineko
