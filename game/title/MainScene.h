#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "game/overlays/ModalLayerDelegate.h"

namespace eng {
class Action;
class AssetList;
class Menu;
class MenuItem;
class Scene;
class Sprite;
} // namespace eng

namespace yomineko {

class CoverLayer;

// The home screen: six grade buttons (stamped when the grade is complete), the cat whose
// eyes move now and then, delete-all behind a yes/no dialog, and the brand button that
// opens the info page. Entered from the title it shows the cover overlay for 6 s first.
class MainScene : public eng::Layer, public ModalLayerDelegate {
public:
    // A new scene holding one home layer, or null when the layer fails to initialise.
    static eng::Scene* createScene();
    static MainScene* create();

    // Dialog's Yes: resets the records of all six grades in one commit.
    void result() override;

    void makeInterface();
    // One-shot 6 s after creation (only with the overlay): removes it and starts the music.
    void coverHide(float dt);
    // Per-frame: one chance in 1000 to move the cat's eyes. dt is ignored.
    void update(float dt) override;
    // The eyes' frames and sounds, the grade button's sound, the dialog and the info page.
    void listAssets(eng::AssetList& assets) const override;
    // The pictures the home screen shows in its first frames, for the title before it to
    // load while it stands: the home then comes without a frame spent on reading them.
    static void listAssetsAhead(eng::AssetList& assets);
    // Grade button or stamp: saves the grade (the sender's tag) and fades to the drill menu.
    void openMenu(eng::MenuItem* sender);
    // Delete-records button: asks through the dialog.
    void reset(eng::MenuItem* sender);
    // Brand button: the info page in the in-app web page, z 1120.
    void openWeb(eng::MenuItem* sender);
    // Logs the tag and removes the child with it (with clean-up), when there is one.
    void clearObject(int tag);
    // Gentle-mode bell: switches the saved setting and shows its new picture.
    void toggleGentle(eng::MenuItem* sender);

protected:
    MainScene() = default;
    ~MainScene() override;
    bool init() override;

private:
    // The gentle-mode bell (picture by the saved setting), its right edge at rightEdge.
    void makeGentleButton(float rightEdge, float y);

    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    float classOffset = 0.f;
    eng::Sprite* catSprite = nullptr;
    eng::Action* eyeAnimation = nullptr;
    // What the scene removes later, held here: the cover overlay (null once gone), the
    // cleared grades' stamps (their menus share the grade buttons' tags), the gentle bell.
    CoverLayer* coverLayer = nullptr;
    std::vector<eng::Menu*> stampMenus;
    eng::Menu* gentleMenu = nullptr;
};

} // namespace yomineko
