#pragma once

#include <array>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/common/Curriculum.h"
#include "game/menu/PlatePlan.h"
#include "game/overlays/ModalLayerDelegate.h"

namespace eng {
class AssetList;
class ColorLayer;
class Label;
class Menu;
class MenuItem;
class ParticleSystem;
class Scene;
}

namespace yomineko {

class Sunburst;

// The drill menu of one grade: 30 drill buttons along a path, stamps and points read back
// from the store, the big cat with its items and plate of fish, the feeding sequence when
// a plate fills, the speech balloon, clouds, the corner cat, back and delete buttons.
// Built anew every time it is entered; all progress comes from and goes to SaveData.
class MenuScene : public eng::Layer, public ModalLayerDelegate {
public:
    // A new scene holding one MenuScene (autoreleased), or null.
    static eng::Scene* createScene();
    static MenuScene* create();

    // Yes in the delete-records dialog: erases this grade's records and shows the empty grade.
    void result() override;

    // Screen building.
    void makeInterface();
    void makeQuestion();
    // Screen position of drill index + 1 (index 0-29); size does not enter the result.
    eng::Vec2 questionPoint(int index, eng::Size size) const;
    void addCloud(int x);
    // Removes the first child with the tag (with clean-up), if any.
    void clearObject(int tag);

    // Button actions; a drill button's tag is its drill number.
    void moveDetail(eng::MenuItem* sender);
    void closeMenu(eng::MenuItem* sender);
    void reset(eng::MenuItem* sender);
    void touchBackGround(eng::MenuItem* sender);
    // Review button: plays the grade's due words (its tag is their number), or, with none
    // due, lets the balloon say so.
    void openReview(eng::MenuItem* sender);

    // Results and fish on the plate.
    void showResult();
    void fishStacAnimation(int first, int end);
    // Cat status, items, balloon.
    void catStatusChange();
    void balloonAnimation();

    // Timed callbacks (elapsed seconds, unused).
    void timer(float dt);
    void stacSound(float dt);
    void fishUpAnimation(float dt);
    void plateAnimation(float dt);
    void reverseAnimation(float dt);
    void overFishStocAnimation(float dt);
    void catAnimation(float dt);
    void itemGetAnimation(float dt);
    void itemWindowClear(float dt);
    void completeAnimation(float dt);

    void update(float dt) override;
    // Clouds, the buttons' sounds and the dialog; when this visit feeds the cat, the eating
    // frames, particles, item window and next item; when it completes the grade, its window.
    void listAssets(eng::AssetList& assets) const override;
    const char* getTypeName() const override { return "MenuScene"; }

    // State, for tests and tools.
    int getGrade() const { return grade; }
    int getTotalPoints() const { return totalPoints; }
    int getCatStatus() const { return catStatus; }
    int getPendingFish() const { return pendingFish; }
    bool isFeeding() const { return isAnimating; }
    static const char* balloonMessage(int points, int fullScore);

protected:
    MenuScene() = default;
    ~MenuScene() override;
    bool init() override;

private:
    bool isNarrow() const;
    void hideItems();
    // The review button at the bottom right with today's due count.
    void makeReviewButton();
    // How far the plate rises from its place to the big cat's feet (points).
    float plateRise() const;
    // Fades to the next scene (null: stays) with nothing of this scene still scheduled.
    void leaveFor(eng::Scene* next);
    // showResult's parts: the stamps (adding up the points; gives the first drill without
    // one), the hand over that drill, the fish on the plate and the feeding.
    int showStamps();
    void pointHandAt(int drill);
    void showPlate();
    // Pair k's two fish at the given spots, held in plateFish; returns {upper, lower}.
    std::pair<eng::Sprite*, eng::Sprite*> addFishPair(int k, const eng::Vec2& upperAt, const eng::Vec2& lowerAt);
    // Rest height of pair k's fish whose row is rowY above the visible bottom.
    float pairY(float rowY, int k) const;

    int grade = 1;
    int totalPoints = 0;
    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    float heightRatio = 1.f;
    int timerTicks = 0;
    int pendingFish = 0;
    float topOffset = 0.f;
    float bottomOffset = 0.f;
    bool isAnimating = false;
    eng::Sprite* catSprite = nullptr;
    // The big cat's scale, which its items share, and the drill rows' spread (visible height /
    // design height); both 1 on the design screen.
    float catScale = 1.f;
    float rowsScale = 1.f;
    eng::Sprite* plateSprite = nullptr;
    eng::Sprite* barSprite = nullptr;
    eng::Sprite* handSprite = nullptr;
    int catStatus = 0;
    eng::Sprite* balloonSprite = nullptr;
    eng::Label* balloonLabel = nullptr;
    eng::Sprite* groundSprite = nullptr;

    // What the scene removes later, held here rather than found by tag. Drill d's stamp
    // menu (null where none) and number menu at d - 1.
    std::array<eng::Menu*, curriculum::kDrillsPerGrade> stampMenus{};
    std::array<eng::Menu*, curriculum::kDrillsPerGrade> numberMenus{};
    // Fish on the plate: pair k's lower fish at 2k, its upper one at 2k + 1. A fish sent to
    // the cat removes itself and is let go.
    std::array<eng::Sprite*, 2 * menu::kPairsPerPlate> plateFish{};
    // The item window of a feeding and the grade-complete window (null while not shown).
    struct {
        eng::ColorLayer* dim = nullptr;
        Sunburst* sunburst = nullptr;
        eng::Sprite* picture = nullptr;
        eng::Sprite* caption = nullptr;
    } itemWindow;
    struct {
        eng::ColorLayer* dim = nullptr;
        eng::Menu* catcher = nullptr;
        eng::Sprite* picture = nullptr;
        eng::ParticleSystem* particles = nullptr;
    } completeWindow;
};

} // namespace yomineko
