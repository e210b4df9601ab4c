#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Text drawn with a TrueType file (found through the search paths) or a system font family
// resolved through fontconfig, with a Japanese-capable fallback. Anchor (0.5, 0.5).
// Size in points. Laid out (measured, wrapped, sized) at a fixed 2 pixels per point, so the
// content size and lines are the same on every screen; rasterised at the view's pixel scale
// into that box, and only again when the text, font, size, layout or the view scale changes.
// Content size in points: the text's box (or the fixed dimensions); 0 x 0 for empty text.
class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    static Label* createWithSystemFont(const std::string& text, const std::string& family, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);

    // Starts the text system (SDL_ttf, fontconfig and its Japanese-capable fallback font),
    // which takes milliseconds: the director calls it when the first scene runs, so that no
    // label waits for it inside a frame.
    static void startFonts();

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // The glyph colour (alpha included); the node colour tints on top of it.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void setHorizontalAlignment(TextHAlignment a);
    void setVerticalAlignment(TextVAlignment a);
    void setAlignment(TextHAlignment h, TextVAlignment v) { setHorizontalAlignment(h); setVerticalAlignment(v); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    // Wraps lines longer than width points (0 = no limit); height 0 = unlimited.
    void setDimensions(float width, float height);
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    float getFontSize() const { return fontSize_; }
    // The text as laid out, one entry a line (wrapped and split at '\n'); valid until the
    // text, font size or width changes.
    const std::vector<std::string>& getLines() const;

    void visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) override;
    void draw(Renderer& renderer, const AffineTransform& world, float opacity) override;
    const char* getTypeName() const override { return "Label"; }
    // Number of times the text was rasterised (tests and benchmarks check re-rendering).
    unsigned getRasterCount() const { return rasterCount_; }
    // True when the font (or its fallback) has a glyph for every character of the text.
    bool canRenderAllGlyphs() const;

protected:
    Label();
    ~Label() override;
    bool initLabel(const std::string& text, const std::string& font, bool systemFont, float fontSize,
                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

private:
    // Lays the text out and sets the content size (points) at once; rasterising waits for drawing.
    void updateLayout();
    void rasterise(float pixelScale) const;

    std::string text_;
    std::string font_;
    bool systemFont_ = false;
    float fontSize_ = 12.f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_;
    mutable bool layoutDirty_ = true;
    mutable bool rasterDirty_ = true;
    mutable float rasterScale_ = 0.f;
    mutable unsigned rasterCount_ = 0;
    mutable RefPtr<Texture> texture_;
    struct Impl;
    mutable std::unique_ptr<Impl> impl_;
};

} // namespace eng
