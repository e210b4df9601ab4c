/*
 * Loads pictures once and hands out shared textures. A file name is resolved to a full path, which
 * is looked up among the loaded textures and then among the failures before the file is read.
 * Pictures from memory use the same two maps under the caller's key. Callers get bare pointers;
 * the references in textures_ keep the textures alive until removeAll.
 */
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    // Names resolve once: the search paths are walked on the first lookup only.
    auto known = resolved_.find(name);
    std::string path;
    if (known != resolved_.end()) {
        path = known->second;
    } else {
        path = FileUtils::getInstance().fullPathForFilename(name);
        if (path.empty()) return nullptr; // FileUtils logged the missing name once
        resolved_[name] = path;
    }
    // Looked up by path, so two names that resolve to one file share a texture.
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();
    // A failed path is neither read nor logged again until removeAll.
    if (failed_.count(path)) return nullptr;

    SDL_Surface* surface = IMG_Load(path.c_str());
    Texture* tex = surface ? Texture::createWithSurface(surface, path) : nullptr;
    if (!tex) {
        failed_[path] = true;
        logTagged("engine", "cannot load picture %s: %s", name.c_str(), IMG_GetError());
        return nullptr;
    }
    textures_[path] = tex;
    return tex;
}

Texture* TextureCache::addImageFromMemory(const void* data, size_t size, const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    if (failed_.count(key)) return nullptr;
    // The upper limit is the largest int, since SDL takes the size as an int and the cast below
    // must not overflow.
    if (!data || size == 0 || size > 0x7fffffff) {
        failed_[key] = true;
        logTagged("engine", "empty picture data: %s", key.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes SDL_image close rw itself, on failure too.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    Texture* tex = surface ? Texture::createWithSurface(surface, key) : nullptr;
    if (!tex) {
        failed_[key] = true;
        logTagged("engine", "cannot decode picture data %s: %s", key.c_str(), IMG_GetError());
        return nullptr;
    }
    textures_[key] = tex;
    return tex;
}

// Failures and resolved names go as well, so later calls search the paths and try damaged pictures
// afresh.
void TextureCache::removeAll() {
    textures_.clear();
    failed_.clear();
    resolved_.clear();
}

} // namespace eng
