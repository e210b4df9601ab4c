#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace eng {

// Textures by resolved path (PNG, JPEG through SDL_image). A missing or damaged file is
// logged once and gives null. A request reads the file; PNG pictures then decode in the
// background (their size comes from the header), other formats at once.
class TextureCache {
public:
    static TextureCache& getInstance();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Name resolved through the search paths. Valid while cached.
    Texture* addImage(const std::string& name);
    // addImage for loading ahead: a missing or damaged picture gives null without a log line
    // and is not remembered, so the real request later reports it as usual.
    Texture* preloadImage(const std::string& name);
    // Decodes a PNG held in memory (embedded particle textures), cached under key.
    Texture* addImageFromMemory(const void* data, size_t size, const std::string& key);
    // addImageFromMemory for loading ahead: quiet and not remembered when damaged.
    Texture* preloadImageFromMemory(const void* data, size_t size, const std::string& key);
    // The texture cached under a key (a path or a memory picture's key), or null; counts as
    // a request.
    Texture* textureForKey(const std::string& key);
    // Drops the textures that nothing but the cache holds and that were not asked for at or
    // after step `requestedSince` (the director's step count at the request).
    void removeUnusedTextures(unsigned long requestedSince);
    // The same, handing the dropped textures over instead of destroying them: the director
    // lets them go a few megabytes a step after a scene has been replaced.
    std::vector<RefPtr<Texture>> takeUnusedTextures(unsigned long requestedSince);
    void removeAll();
    // Keys of the cached textures, in order (tests).
    std::vector<std::string> cachedKeys() const;

private:
    TextureCache() = default;
    Texture* load(const std::string& name, bool quiet);
    Texture* loadFromMemory(const void* data, size_t size, const std::string& key, bool quiet);
    void remember(const std::string& key, Texture* texture);
    // Tells the preloader a picture was read because something asked for it right now.
    static void noteLoad(const std::string& name);

    struct Entry {
        RefPtr<Texture> texture;
        unsigned long lastRequest = 0;
    };
    std::map<std::string, Entry> textures_;
    std::map<std::string, bool> failed_;
    std::map<std::string, std::string> resolved_; // name -> full path
};

} // namespace eng
