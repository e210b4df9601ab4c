#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/FontCache.h"
#include "engine/render/FontLocator.h"
#include "engine/render/Quad.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/LineBreaker.h"

namespace eng {

namespace {

constexpr int kMaxFontPixels = 512;
constexpr int kMaxTextPixels = 4096;
// Pixels per point the text is laid out at (measured, wrapped, sized), whatever the screen:
// sizes in points, and so positions derived from them, are the same on every screen.
constexpr float kLayoutScale = 2.f;

// A failure is not remembered, so the next font that is not yet in the cache tries again.
bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        logTagged("engine", "text disabled, SDL_ttf: %s", TTF_GetError());
        return false;
    }
    return true;
}

const std::string& fallbackFontPath() {
    static const std::string path = FontLocator::get().fallbackFont();
    return path;
}

// Font name -> file, resolved once per name (and logged once when it cannot be found).
std::string resolveFont(const std::string& font, bool systemFont) {
    static auto* known = new std::map<std::pair<std::string, bool>, std::string>();
    auto key = std::make_pair(font, systemFont);
    auto it = known->find(key);
    if (it != known->end()) return it->second;
    std::string path;
    if (systemFont) {
        path = FontLocator::get().systemFont(font);
        if (path.empty()) logTagged("engine", "system font %s not found, using the fallback", font.c_str());
    } else {
        path = FileUtils::getInstance().fullPathForFilename(font);
        if (path.empty()) logTagged("engine", "font %s not found, using the fallback", font.c_str());
    }
    if (path.empty()) path = fallbackFontPath();
    (*known)[key] = path;
    return path;
}

// Open fonts by (file, pixel size); kept for the process.
TTF_Font* openFont(const std::string& path, int pixels) {
    if (path.empty() || !ensureTtf()) return nullptr;
    return FontCache::getInstance().open(path, pixels);
}

// Decodes one UTF-8 character at text[i]; bad bytes come out as U+FFFD, one byte each.
uint32_t nextCodepoint(const std::string& text, size_t& i) {
    // Needs i < text.size() and moves i by at least one byte, so callers' loops end. The lead byte
    // gives the length: E3 81 82 has E3 >> 4 == 14, so three bytes, and the bits build up as 0x3,
    // 0xC1, 0x3042.
    auto c = static_cast<unsigned char>(text[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A bad lead byte or a sequence cut off by the end skips one byte only, so decoding can pick
    // up again at the next valid character.
    if (len == 0 || i + len > text.size()) { ++i; return 0xFFFD; }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc >> 6) != 2) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

// Reverses nextCodepoint(). A bad byte that was decoded as U+FFFD is written as EF BF BD, so
// SDL_ttf receives valid UTF-8.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
}

// A font and the one behind it for characters it lacks, at one pixel size. The one behind
// is opened only once a character needs it: most texts never do, and each size of a face
// costs a fraction of a millisecond and of a megabyte.
struct FontPair {
    TTF_Font* main = nullptr;
    std::string fallbackPath; // empty: no other font to fall back on
    int pixels = 0;

    TTF_Font* fallback() const {
        if (!fallbackTried_) {
            fallbackTried_ = true;
            if (!fallbackPath.empty()) fallback_ = openFont(fallbackPath, pixels);
        }
        return fallback_;
    }
    // Some font to draw with: the main one, else the one behind it.
    TTF_Font* any() const { return main ? main : fallback(); }
    TTF_Font* fontFor(uint32_t cp) const {
        if (main && TTF_GlyphIsProvided32(main, cp)) return main;
        if (TTF_Font* f = fallback(); f && TTF_GlyphIsProvided32(f, cp)) return f;
        return any();
    }
    // Pieces of text that one font draws, in order.
    std::vector<std::pair<TTF_Font*, std::string>> runs(const std::string& text) const {
        std::vector<std::pair<TTF_Font*, std::string>> out;
        size_t i = 0;
        while (i < text.size()) {
            uint32_t cp = nextCodepoint(text, i);
            TTF_Font* f = fontFor(cp);
            if (out.empty() || out.back().first != f) out.emplace_back(f, std::string());
            appendUtf8(out.back().second, cp);
        }
        return out;
    }
    int width(const std::string& text) const {
        int total = 0;
        for (auto& r : runs(text)) {
            int w = 0, h = 0;
            if (r.first && TTF_SizeUTF8(r.first, r.second.c_str(), &w, &h) == 0) total += w;
        }
        return total;
    }
    int lineSkip() const { return any() ? TTF_FontLineSkip(any()) : 0; }
    int height() const { return any() ? TTF_FontHeight(any()) : 0; }

private:
    mutable TTF_Font* fallback_ = nullptr;
    mutable bool fallbackTried_ = false;
};

} // namespace

struct Label::Impl {
    std::string fontPath;
    std::vector<std::string> lines; // after wrapping
    std::vector<float> lineWidths;  // points, at the layout scale
    float lineSkip = 0.f;           // points from one line's top to the next
    float lineHeight = 0.f;         // points of one line

    FontPair fonts(float fontSize, float scale) const {
        float px = fontSize * scale;
        if (!std::isfinite(px)) px = 12.f;
        px = std::min(static_cast<float>(kMaxFontPixels), std::max(1.f, px));
        int size = static_cast<int>(std::lround(px));
        FontPair p;
        p.main = openFont(fontPath, size);
        p.pixels = size;
        if (fallbackFontPath() != fontPath) p.fallbackPath = fallbackFontPath();
        return p;
    }
};

void Label::startFonts() {
    ensureTtf();
    fallbackFontPath();
}

Label::Label() : impl_(std::make_unique<Impl>()) { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label::~Label() = default;

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    // The result needs no check because initLabel() returns true on every path. A label whose
    // fonts cannot be opened is still returned, with a 0 x 0 content size.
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
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    font_ = font;
    systemFont_ = systemFont;
    // Zero, negative, infinite and NaN sizes are replaced here, so fontSize_ is positive and
    // finite from now on.
    if (!std::isfinite(fontSize) || fontSize <= 0.f) {
        logTagged("engine", "label font size %g replaced by 12", static_cast<double>(fontSize));
        fontSize = 12.f;
    }
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    impl_->fontPath = resolveFont(font, systemFont);
    // Has to come last: the layout reads the text, size, dimensions and font path set above.
    updateLayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateLayout();
    changedLook();
}

const std::vector<std::string>& Label::getLines() const {
    return impl_->lines;
}

void Label::setTextColor(const Color4B& color) {
    if (color.r == textColor_.r && color.g == textColor_.g && color.b == textColor_.b && color.a == textColor_.a)
        return;
    textColor_ = color;
    changedLook();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    rasterDirty_ = true;
    changedLook();
}

void Label::setVerticalAlignment(TextVAlignment a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    rasterDirty_ = true;
    changedLook();
}

void Label::setDimensions(float width, float height) {
    if (!std::isfinite(width) || width < 0.f) width = 0.f;
    if (!std::isfinite(height) || height < 0.f) height = 0.f;
    if (Size(width, height) == dimensions_) return;
    dimensions_ = Size(width, height);
    updateLayout();
    changedLook();
}

// Opens the fonts at the layout scale, so the handles cached by updateLayout() are reused. Bad
// UTF-8 bytes are checked as U+FFFD, and empty text gives true.
bool Label::canRenderAllGlyphs() const {
    FontPair fp = impl_->fonts(fontSize_, kLayoutScale);
    size_t i = 0;
    while (i < text_.size()) {
        uint32_t cp = nextCodepoint(text_, i);
        if (cp == '\n' || cp == ' ') continue;
        TTF_Font* f = fp.fontFor(cp);
        if (!f || !TTF_GlyphIsProvided32(f, cp)) return false;
    }
    return true;
}

void Label::updateLayout() {
    layoutDirty_ = false;
    rasterDirty_ = true;
    Impl& m = *impl_;
    m.lines.clear();
    m.lineWidths.clear();
    m.lineSkip = m.lineHeight = 0.f;
    if (text_.empty()) {
        setContentSize(Size::ZERO);
        return;
    }
    const float scale = kLayoutScale;
    FontPair fp = m.fonts(fontSize_, scale);
    if (!fp.any()) {
        setContentSize(Size::ZERO);
        return;
    }
    const float limit = dimensions_.width > 0.f ? dimensions_.width * scale : 0.f;

    // Breaks: any '\n'; with a width limit, where LineBreaker finds the line full.
    std::map<uint32_t, float> advances; // per character, pixels; labels repeat few characters
    size_t start = 0;
    while (start <= text_.size()) {
        size_t nl = text_.find('\n', start);
        std::string para = text_.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (limit <= 0.f) {
            m.lines.push_back(para);
        } else {
            std::u32string chars;
            std::vector<float> widths;
            size_t i = 0;
            while (i < para.size()) {
                uint32_t cp = nextCodepoint(para, i);
                auto it = advances.find(cp);
                if (it == advances.end()) {
                    std::string one;
                    appendUtf8(one, cp);
                    it = advances.emplace(cp, static_cast<float>(fp.width(one))).first;
                }
                chars.push_back(static_cast<char32_t>(cp));
                widths.push_back(it->second);
            }
            std::vector<LineBreaker::Line> spans = LineBreaker::wrap(chars, widths, limit);
            if (spans.empty()) m.lines.emplace_back();
            for (const LineBreaker::Line& span : spans) {
                std::string line;
                for (size_t k = span.begin; k < span.end; ++k) appendUtf8(line, chars[k]);
                m.lines.push_back(std::move(line));
            }
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }

    float widest = 0.f;
    for (auto& l : m.lines) {
        m.lineWidths.push_back(fp.width(l) / scale);
        widest = std::max(widest, m.lineWidths.back());
    }
    m.lineSkip = fp.lineSkip() / scale;
    m.lineHeight = fp.height() / scale;
    Size size(widest, m.lineSkip * static_cast<float>(m.lines.size() - 1) + m.lineHeight);
    if (dimensions_.width > 0.f) size.width = dimensions_.width;
    if (dimensions_.height > 0.f) size.height = dimensions_.height;
    setContentSize(size);
}

namespace {

// One line at the font pair's pixel size, white on transparent white; caller frees it.
SDL_Surface* renderLine(const FontPair& fp, const std::string& line) {
    // An empty line has width 0 and gives null; the caller skips it, yet its slot still counts in
    // the line positions.
    const int w = std::min(fp.width(line), kMaxTextPixels), h = std::min(fp.height(), kMaxTextPixels);
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    int x = 0;
    for (auto& run : fp.runs(line)) {
        if (!run.first || run.second.empty()) continue;
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(run.first, run.second.c_str(), white);
        if (!glyphs) continue;
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
        // Baselines of the two fonts line up: shift the run by the ascent difference.
        int dy = fp.main && run.first != fp.main ? TTF_FontAscent(fp.main) - TTF_FontAscent(run.first) : 0;
        SDL_Rect dst{x, dy, glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, out, &dst);
        // The pen moves by the measured width, not by the bitmap's, to agree with
        // FontPair::width(), which sized this surface.
        int rw = 0, rh = 0;
        TTF_SizeUTF8(run.first, run.second.c_str(), &rw, &rh);
        x += rw;
        SDL_FreeSurface(glyphs);
    }
    return out;
}

} // namespace

void Label::rasterise(float pixelScale) const {
    rasterDirty_ = false;
    rasterScale_ = pixelScale;
    const Size& box = getContentSize();
    int w = static_cast<int>(std::ceil(box.width * pixelScale));
    int h = static_cast<int>(std::ceil(box.height * pixelScale));
    if (w <= 0 || h <= 0) return;
    w = std::min(w, kMaxTextPixels);
    h = std::min(h, kMaxTextPixels);
    FontPair fp = impl_->fonts(fontSize_, pixelScale);
    if (!fp.any()) return;
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return;
    // Transparent white: white glyphs blended onto it keep their colour at the edges.
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    ++rasterCount_;

    // Each line goes where the layout put it (points), centred on its slot: glyphs drawn at
    // this pixel size come out a pixel or so wider or narrower than the layout's.
    const Impl& m = *impl_;
    const float block = m.lineSkip * static_cast<float>(m.lines.size() - 1) + m.lineHeight;
    const float blockTop = vAlign_ == TextVAlignment::Top      ? 0.f
                           : vAlign_ == TextVAlignment::Center ? (box.height - block) / 2
                                                               : box.height - block;
    for (size_t i = 0; i < m.lines.size(); ++i) {
        const float lw = m.lineWidths[i];
        const float left = hAlign_ == TextHAlignment::Left     ? 0.f
                           : hAlign_ == TextHAlignment::Center ? (box.width - lw) / 2
                                                               : box.width - lw;
        const float top = blockTop + m.lineSkip * static_cast<float>(i);
        SDL_Surface* line = renderLine(fp, m.lines[i]);
        if (!line) continue;
        // Hinting rounds each glyph's advance to whole pixels, so a line comes out a few
        // pixels (well under 1%) off its laid-out width: centred, that is invisible and stays
        // sharp. A line further off (a font hinted very differently at this size) is
        // stretched to its slot rather than spilling out of the box or leaving a gap.
        const int slotW = static_cast<int>(std::lround(lw * pixelScale));
        if (slotW > 0 && std::abs(line->w - slotW) > std::max(2, slotW / 100)) {
            SDL_Surface* fitted = SDL_CreateRGBSurfaceWithFormat(0, slotW, line->h, 32, SDL_PIXELFORMAT_RGBA32);
            if (fitted && SDL_SoftStretchLinear(line, nullptr, fitted, nullptr) == 0) {
                SDL_FreeSurface(line);
                line = fitted;
            } else if (fitted) {
                SDL_FreeSurface(fitted);
            }
        }
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
        SDL_Rect dst{static_cast<int>(std::lround((left + lw / 2) * pixelScale - line->w / 2.f)),
                     static_cast<int>(std::lround((top + m.lineHeight / 2) * pixelScale - line->h / 2.f)), line->w,
                     line->h};
        SDL_BlitSurface(line, nullptr, canvas, &dst);
        SDL_FreeSurface(line);
    }
    if (texture_) {
        texture_->replaceSurface(canvas);
    } else {
        texture_ = Texture::createWithSurface(canvas, "label:" + font_);
    }
}

void Label::visit(Renderer& renderer, const AffineTransform& parentToWorld, float parentOpacity) {
    // Comes first so that whatever Node::visit() runs sees a settled content size.
    if (layoutDirty_) updateLayout();
    Node::visit(renderer, parentToWorld, parentOpacity);
}

void Label::draw(Renderer& renderer, const AffineTransform& world, float opacity) {
    if (text_.empty()) return;
    float ps = renderer.getPixelScale();
    if (!(ps > 0.f)) return;
    if (rasterDirty_ || ps != rasterScale_) rasterise(ps);
    if (!texture_ || texture_->getPixelsWide() <= 0) return;
    // The quad is the laid-out box; the raster is whole pixels, so only its first
    // box * scale pixels are shown, one texel a screen pixel.
    const Size& box = getContentSize();
    const float u = std::min(1.f, box.width * ps / static_cast<float>(texture_->getPixelsWide()));
    const float v = std::min(1.f, box.height * ps / static_cast<float>(texture_->getPixelsHigh()));
    const Color3B& tint = getColor();
    float a = std::min(1.f, std::max(0.f, opacity)) * textColor_.a;
    Color4B c(static_cast<uint8_t>(textColor_.r * tint.r / 255), static_cast<uint8_t>(textColor_.g * tint.g / 255),
              static_cast<uint8_t>(textColor_.b * tint.b / 255), static_cast<uint8_t>(a + 0.5f));
    const Vec2 local[4] = {{0.f, 0.f}, {box.width, 0.f}, {box.width, box.height}, {0.f, box.height}};
    const float uv[4][2] = {{0.f, v}, {u, v}, {u, 0.f}, {0.f, 0.f}};
    addQuad(renderer, texture_.get(), world, local, uv, c);
}

} // namespace eng
