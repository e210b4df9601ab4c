#include "engine/scene/Label.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

struct Label::Impl {};

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }
Label::~Label() {
    if (texture_) texture_->release();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    l->initLabel(text, fontFile, false, fontSize, dimensions, hAlign, vAlign);
    l->autorelease();
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& family, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    l->initLabel(text, family, true, fontSize, dimensions, hAlign, vAlign);
    l->autorelease();
    return l;
}

bool Label::initLabel(const std::string& text, const std::string& font, bool systemFont, float fontSize,
                      const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    init();
    text_ = text;
    font_ = font;
    systemFont_ = systemFont;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    updateLayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateLayout();
}
void Label::setTextColor(const Color4B& color) { textColor_ = color; }
void Label::setHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
void Label::setVerticalAlignment(TextVAlignment a) { vAlign_ = a; }
void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    updateLayout();
}
void Label::visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) {
    Node::visit(renderer, parentToWorld, parentOpacity);
}
void Label::draw(Renderer&, const AffineTransform&, float) {}
void Label::updateLayout() {
    setContentSize(text_.empty() ? Size::ZERO : Size(fontSize_ * 0.6f * text_.size(), fontSize_));
}
void Label::rasterise(float) const { ++rasterCount_; }

} // namespace eng
