/*
 * Finds a menu item in the running scene by its text or picture. The scene is first flattened into
 * a list in drawing order, without hidden subtrees, and the list is then searched from its end, so
 * that of several matches the one drawn last wins.
 */
#include "hosts/common/ShownItems.h"

#include <vector>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/ImageMenuItem.h"
#include "engine/ui/MenuItem.h"

namespace yomineko::host {
namespace {

// Shown nodes in drawing order: children below zero, the node, then the rest. A hidden node
// hides its subtree, so every node listed is shown with all its ancestors.
void drawingOrder(eng::Node* node, std::vector<eng::Node*>& out) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Relies on children being sorted by z, since this loop stops at the first one not below zero.
    // Children at -1, 0 and 2 give the order -1, node, 0, 2.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawingOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) drawingOrder(children[i], out);
}

// Searches the whole subtree, so the label may sit at any depth inside the item; the text must
// match exactly.
bool holdsLabel(const eng::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<const eng::Label*>(node)) {
        if (label->getString() == text) return true;
    }
    for (const eng::Node* child : node->getChildren())
        if (holdsLabel(child, text)) return true;
    return false;
}

bool showsPicture(const eng::MenuItem* item, const std::string& name) {
    if (item->getPictureName() == name) return true;
    if (auto* image = dynamic_cast<const eng::ImageMenuItem*>(item)) {
        if (image->getNormalImageName() == name) return true;
        if (const eng::Sprite* normal = image->getNormalImage()) {
            if (normal->getPictureName() == name) return true;
            // The sprite may have no frame, so that is tested before its name is read.
            if (normal->getSpriteFrame() && normal->getSpriteFrame()->getName() == name) return true;
        }
    }
    return false;
}

} // namespace

eng::MenuItem* topmostShownItem(ItemBy by, const std::string& wanted) {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    std::vector<eng::Node*> order;
    drawingOrder(scene, order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* item = dynamic_cast<eng::MenuItem*>(*it);
        if (item && (by == ItemBy::Text ? holdsLabel(item, wanted) : showsPicture(item, wanted))) return item;
    }
    return nullptr;
}

} // namespace yomineko::host
