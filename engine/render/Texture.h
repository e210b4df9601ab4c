#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/PictureDecoder.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

// A picture (RGBA) for the renderer, uploaded the first time it is drawn. Pictures from
// files decode in the background (PictureDecoder): size and key are known at once, only
// drawing waits for the pixels, and once uploaded the pixels are dropped, leaving the size,
// whether every pixel is opaque and the renderer's copy (a new renderer decodes the file
// again). Textures made from pixels alone (text) keep them, as nothing could make them again.
// Its size in points is pixels / content scale.
class Texture : public Ref {
public:
    // Pixels of a picture per design point, for every texture (2 or 4; 1 until set). The
    // director's content scale factor is this.
    static void setContentScale(float scale);
    static float getContentScale();

    // Takes ownership of the surface; null when surface is null.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& key);
    // The picture file at path (also the key), read and decoded in the background; width and
    // height from its header. Pixels needed again (a new renderer) come from the file again.
    static Texture* createDecodingFile(const std::string& path, int width, int height);
    // The same for a picture file's bytes held in memory; a copy of them is kept for a new
    // renderer.
    static Texture* createDecoding(std::vector<unsigned char> bytes, int width, int height, const std::string& key);
    // Takes the pixels now (decoding them here if no thread has yet), so what is wrong with
    // them is said now rather than at the first draw.
    void finishDecoding() { settle(); }

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const;
    const std::string& getKey() const { return key_; }
    // The renderer's copy, made (or remade for a new renderer) on demand; waits for the
    // pixels when they are still decoding. Null when there are none (a damaged picture).
    SDL_Texture* textureFor(SDL_Renderer* renderer);
    // True when every pixel is fully opaque: such pictures are copied, not blended. Waits
    // for the pixels when they are still decoding.
    bool isOpaque();
    // The part of the picture its pixels hold, in picture pixels: all of it, unless the fit
    // left out a clear border or shrank it (then the renderer's copy has fewer pixels than
    // the picture). Waits for the pixels when they are still decoding.
    PixelBox getHeldBox();
    // True when drawing would not wait: decoded, or already uploaded.
    bool isReady() const;
    // True when the renderer holds a copy already.
    bool hasCopyFor(SDL_Renderer* renderer) const { return gpu_ && owner_ == renderer; }
    // Bytes of picture memory held now by every live texture: their own pixels, and the
    // renderers' copies (four bytes a pixel of each copy).
    struct Memory {
        size_t pixels = 0;
        size_t copies = 0;
    };
    static Memory memoryInUse();
    // A host drawing through a GPU names the pixels per design point its screen shows (0, the
    // default, for none): pictures from files then keep only what that shows of them, shrunk
    // (in eighths, never below half) and cut to their visible pixels. When the resulting fit
    // changes (this or the content scale), pictures already decoded are decoded again in
    // the background.
    static void fitToScreen(float pixelsPerPoint);
    // The fit pictures are decoded at now.
    static PictureFit getFit();
    // Drops every copy made for this renderer; surfaces call it before destroying their renderer.
    static void forgetRenderer(SDL_Renderer* renderer);
    // Swaps in new pixels (RGBA32, owned from now on); the renderer's copy is remade on demand.
    void replaceSurface(SDL_Surface* surface);
    // The pixels not handed to a renderer yet, or null (still decoding, or uploaded and
    // dropped).
    SDL_Surface* getSurface() const { return surface_; }
    // By default a texture makes the renderer's copy at its first draw; text keeps its pixels
    // for another renderer. A host whose one renderer lives as long as the game and whose
    // memory is tight (the browser) names that renderer here: textures then go to it as they
    // are made or given new pixels and keep none of their own (getSurface() is null), so a
    // scene being built never holds all its pictures twice. Null puts back the default.
    static void uploadAtOnce(SDL_Renderer* renderer);

protected:
    Texture();
    ~Texture() override;

private:
    struct Pending;
    // Takes the decoded pixels, once the background decode is done (waiting for it).
    void settle();
    // Decodes the pixels again for a new renderer; false when they cannot be had.
    bool reload();
    // Drops the pixels and the copy of a picture from a file and decodes it again at the fit
    // in force; every live texture when the fit is no longer `before`.
    void refit();
    static void refitAll(const PictureFit& before);
    // Starts decoding the file (key) or the kept bytes at the fit in force.
    void startDecoding();

    SDL_Surface* surface_ = nullptr; // pixels not yet uploaded
    SDL_Texture* gpu_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    std::unique_ptr<Pending> pending_;
    int width_ = 0, height_ = 0;
    PixelBox held_; // empty until the pixels are known: then the whole picture or a part
    bool opaque_ = false;
    bool reloadable_ = false; // from a file (key) or kept bytes
    bool broken_ = false;     // the pixels could not be decoded (logged once)
    std::shared_ptr<const std::vector<unsigned char>> keptBytes_;
    std::string key_;
};

} // namespace eng
