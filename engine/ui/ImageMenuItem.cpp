/*
 * Builds a menu item out of up to three child sprites and shows at most one of them, chosen from
 * the pressed and enabled flags kept in MenuItem. Both create overloads lead to initWithImages,
 * which makes the sprites and takes the content size, and with it the touch area, from the normal
 * one. Each state override lets the base class change its flag first and then calls
 * updateImagesVisibility, which reads the new flags.
 */
#include "engine/ui/ImageMenuItem.h"

#include "engine/base/Create.h"
#include "engine/scene/Sprite.h"

namespace eng {

ImageMenuItem* ImageMenuItem::create(const std::string& normal, const std::string& selected, MenuCallback cb) {
    return create(normal, selected, std::string(), std::move(cb));
}

ImageMenuItem* ImageMenuItem::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, MenuCallback cb) {
    return createInitialised(new ImageMenuItem(), &ImageMenuItem::initWithImages, normal, selected, disabled,
                             std::move(cb));
}

namespace {
Sprite* picture(Node* parent, const std::string& name) {
    if (name.empty()) return nullptr;
    Sprite* s = Sprite::create(name);
    if (!s) return nullptr;
    // Pictures fill the item's content box from its bottom-left corner.
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(Vec2::ZERO);
    parent->addChild(s);
    return s;
}
} // namespace

bool ImageMenuItem::initWithImages(const std::string& normal, const std::string& selected,
                                   const std::string& disabled, MenuCallback cb) {
    if (!initWithCallback(std::move(cb))) return false;
    normalName_ = normal;
    normal_ = picture(this, normal);
    selected_ = picture(this, selected);
    disabled_ = picture(this, disabled);
    // Without a normal picture the size is left alone, and the caller has to set one before
    // hitTest can cover an area.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
    return true;
}

void ImageMenuItem::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void ImageMenuItem::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void ImageMenuItem::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImagesVisibility();
}

void ImageMenuItem::updateImagesVisibility() {
    // One picture at a time; a missing pressed or disabled picture falls back to the normal one.
    Sprite* shown = normal_;
    // Disabled wins over pressed: an item disabled while held shows its disabled picture, or the
    // normal one, but not the pressed one.
    if (!isEnabled() && disabled_)
        shown = disabled_;
    else if (isEnabled() && isSelected() && selected_)
        shown = selected_;
    for (Sprite* s : {normal_, selected_, disabled_}) {
        // When shown is null, because there is no normal picture to fall back to, every existing
        // sprite is hidden.
        if (s) s->setVisible(s == shown);
    }
}

} // namespace eng
