/*
 * Reads a picture file's alpha into a cached mask and samples it at world points. The point test
 * turns a world point into the node's own space and then into a mask pixel. The overlap count and
 * the opaque bounds both walk a grid over the world boxes and put each grid point through that
 * test. Masks are kept by picture name for the life of the object, so each file is read once
 * however many points are sampled.
 */
#pragma once

// Where pictures on the screen are opaque, read from their files, to tell whether two drawn
// pictures really cover each other (their boxes may overlap where both are transparent).

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace yomineko::test {

class OpaqueMasks {
public:
    // True where the node's picture (its file, shown over the node's content box) is more
    // than a quarter opaque at the world point.
    bool opaqueAt(const eng::Node* node, const eng::Vec2& world) {
        // A picture that could not be loaded has width 0, so it counts as transparent everywhere.
        const Mask& mask = maskOf(node->getPictureName());
        const eng::Size size = node->getContentSize();
        if (mask.width == 0 || size.width <= 0 || size.height <= 0) return false;
        const eng::Vec2 local = node->convertToNodeSpace(world);
        if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height) return false;
        const int px = static_cast<int>(local.x / size.width * mask.width);
        // Mask rows run from the top down while node y runs up, so y is flipped: in a node 10 high
        // with a mask 20 high, local y 9 gives row 2.
        const int py = static_cast<int>((size.height - local.y) / size.height * mask.height);
        return mask.alpha[static_cast<size_t>(std::clamp(py, 0, mask.height - 1) * mask.width +
                                              std::clamp(px, 0, mask.width - 1))] > 127;
    }

    // Sample points (every `step` world points) where both pictures are opaque.
    int overlapping(const eng::Node* a, const eng::Node* b, float step = 0.5f) {
        // Boxes that don't meet give an empty range, so the count is 0. Samples sit at cell
        // centres: a shared area of 2 by 1 with step 0.5 has 4 times 2, at most 8 points. The step
        // must be above zero or the loops never end.
        const eng::Rect ra = box(a), rb = box(b);
        const float x0 = std::max(ra.getMinX(), rb.getMinX()), x1 = std::min(ra.getMaxX(), rb.getMaxX());
        const float y0 = std::max(ra.getMinY(), rb.getMinY()), y1 = std::min(ra.getMaxY(), rb.getMaxY());
        int n = 0;
        for (float y = y0 + step / 2; y < y1; y += step)
            for (float x = x0 + step / 2; x < x1; x += step) n += opaqueAt(a, {x, y}) && opaqueAt(b, {x, y});
        return n;
    }

    // The world box of the node's opaque points (sampled every `step` points).
    eng::Rect opaqueBounds(const eng::Node* node, float step = 0.25f) {
        const eng::Rect b = box(node);
        // Starts inside out, so the first opaque sample sets all four edges.
        float x0 = b.getMaxX(), y0 = b.getMaxY(), x1 = b.getMinX(), y1 = b.getMinY();
        for (float y = b.getMinY() + step / 2; y < b.getMaxY(); y += step)
            for (float x = b.getMinX() + step / 2; x < b.getMaxX(); x += step)
                if (opaqueAt(node, {x, y})) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        // The edges are sample points, not pixel borders: opaque from 1 to 3 in a box starting at
        // 0, step 0.25, gives 1.125 to 2.875.
        return x1 < x0 ? eng::Rect() : eng::Rect(x0, y0, x1 - x0, y1 - y0);
    }

    static eng::Rect box(const eng::Node* node) {
        const eng::Size s = node->getContentSize();
        const eng::Vec2 p = node->convertToWorldSpace(eng::Vec2::ZERO);
        // Two opposite corners are enough for a moved, scaled or mirrored node, with min and abs
        // putting mirrored corners in order.
        const eng::Vec2 q = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::abs(q.x - p.x), std::abs(q.y - p.y)};
    }

private:
    struct Mask {
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;
    };

    const Mask& maskOf(const std::string& picture) {
        auto found = masks_.find(picture);
        if (found != masks_.end()) return found->second;
        // The entry is made before loading, so a failure is remembered as an empty mask and
        // reported once. References into a std::map stay valid as more pictures are added.
        Mask& mask = masks_[picture];
        const std::string path = eng::FileUtils::getInstance().fullPathForFilename(picture);
        SDL_Surface* loaded = path.empty() ? nullptr : IMG_Load(path.c_str());
        if (!loaded) {
            ADD_FAILURE() << "no picture file for " << picture;
            return mask;
        }
        // RGBA32 fixes the byte order as R, G, B, A in memory, so alpha is byte 3 of each pixel.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) return mask;
        mask.width = rgba->w;
        mask.height = rgba->h;
        mask.alpha.resize(static_cast<size_t>(mask.width * mask.height));
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
            // Rows are stepped by pitch, as a surface may pad them beyond four bytes a pixel.
            const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) mask.alpha[static_cast<size_t>(y * mask.width + x)] = row[4 * x + 3];
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return mask;
    }

    std::map<std::string, Mask> masks_;
};

} // namespace yomineko::test
