#pragma once

#include "engine/ui/MenuItem.h"

namespace eng {

class Label;

// A button made of a label; content size follows the label. Pressed look: scaled up a little.
class LabelMenuItem : public MenuItem {
public:
    static LabelMenuItem* create(Label* label, MenuCallback cb);
    Label* getLabel() const { return label_; }
    void selected() override;
    void unselected() override;
    void activate() override;
    const char* getTypeName() const override { return "LabelMenuItem"; }

protected:
    LabelMenuItem() = default;
    bool initWithLabel(Label* label, MenuCallback cb);

private:
    Label* label_ = nullptr; // child
    float originalScale_ = 1.f;
};

} // namespace eng
