#pragma once

#include <string>

#include "engine/ui/MenuItem.h"

namespace eng {

class Sprite;

// A button of pictures: normal, pressed (selected) and disabled, by file name or frame name
// ("" = none). Content size = the normal picture's size. With empty names and a content size
// set it is an invisible touch catcher.
class ImageMenuItem : public MenuItem {
public:
    static ImageMenuItem* create(const std::string& normal, const std::string& selected, MenuCallback cb);
    static ImageMenuItem* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, MenuCallback cb);

    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;
    const std::string& getNormalImageName() const { return normalName_; }
    Sprite* getNormalImage() const { return normal_; }
    const char* getTypeName() const override { return "ImageMenuItem"; }
    std::string getPictureName() const override { return normalName_; }

protected:
    ImageMenuItem() = default;
    bool initWithImages(const std::string& normal, const std::string& selected, const std::string& disabled,
                        MenuCallback cb);

private:
    void updateImagesVisibility();
    std::string normalName_;
    Sprite* normal_ = nullptr;   // children
    Sprite* selected_ = nullptr;
    Sprite* disabled_ = nullptr;
};

} // namespace eng
