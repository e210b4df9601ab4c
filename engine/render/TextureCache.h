#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace eng {

// Textures by resolved path (PNG, JPEG through SDL_image). A missing or damaged file is
// logged once and gives null.
class TextureCache {
public:
    static TextureCache& getInstance();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Name resolved through the search paths. Valid while cached.
    Texture* addImage(const std::string& name);
    // Decodes a PNG held in memory (embedded particle textures), cached under key.
    Texture* addImageFromMemory(const void* data, size_t size, const std::string& key);
    void removeAll();

private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture>> textures_;
    std::map<std::string, bool> failed_;
    std::map<std::string, std::string> resolved_; // name -> full path
};

} // namespace eng
