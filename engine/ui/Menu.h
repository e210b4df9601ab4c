#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace eng {

class MenuItem;
class Touch;
class TouchListener;

// Holds menu items and routes touches to them: the topmost enabled, visible item under the
// touch gets the pressed look on began, its action on ended when still inside, nothing when
// released outside. The menu swallows the touches it takes. Anchor (0, 0); place it at (0, 0)
// so the items' positions are screen positions.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(MenuItem* item);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    template <class... I>
    static Menu* create(MenuItem* first, I*... rest) { return createWithItems({first, rest...}); }

    void addChild(Node* child, int z, int tag) override;
    using Node::addChild;
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;
    const char* getTypeName() const override { return "Menu"; }

protected:
    Menu() = default;
    ~Menu() override;
    bool initWithItems(const std::vector<MenuItem*>& items);

private:
    MenuItem* itemForTouch(const Touch* touch) const;
    bool onTouchBegan(Touch* t);
    void onTouchMoved(Touch* t);
    void onTouchEnded(Touch* t);
    void onTouchCancelled(Touch* t);

    RefPtr<TouchListener> listener_;
    RefPtr<MenuItem> selectedItem_;      // while pressed
    bool enabled_ = true;
    bool tracking_ = false;
};

} // namespace eng
