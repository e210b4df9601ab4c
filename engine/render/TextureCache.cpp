/*
 * Finds or makes the texture for a picture file or for picture bytes in memory, and keeps a
 * reference to it until it is taken out. Both kinds of request look in textures_ first, then in
 * failed_, and only then read or decode; a new texture is stored under the resolved path or the
 * caller's key. A hit or a store stamps the entry with the current step, and takeUnusedTextures
 * weighs that stamp together with the reference count. The quiet flag of loading ahead keeps a
 * failure out of the log and out of failed_.
 */
#include "engine/render/TextureCache.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/LoadWatch.h"
#include "engine/render/PictureDecoder.h"

namespace eng {

namespace {

unsigned long now() { return LoadWatch::currentStep(); }

// Pixels decoded here and now (pictures other than PNG, whose size needs the whole file).
Texture* decodedTexture(const PictureDecoder::Result& r, const std::string& key, std::string& error) {
    if (!r.surface) {
        error = r.error;
        return nullptr;
    }
    return Texture::createWithSurface(r.surface, key);
}

} // namespace

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& name) { return load(name, false); }

Texture* TextureCache::preloadImage(const std::string& name) { return load(name, true); }

void TextureCache::remember(const std::string& key, Texture* texture) {
    Entry& e = textures_[key];
    e.texture = texture;
    e.lastRequest = now();
}

Texture* TextureCache::load(const std::string& name, bool quiet) {
    if (name.empty()) return nullptr;
    FileUtils& files = FileUtils::getInstance();
    // Names resolve once: the search paths are walked on the first lookup only.
    auto known = resolved_.find(name);
    std::string path;
    if (known != resolved_.end()) {
        path = known->second;
    } else {
        // Asked first because fullPathForFilename logs a missing name, which loading ahead must
        // not do. A missing name is not put in resolved_, so the next request looks for it again.
        if (quiet && !files.isFileExist(name)) return nullptr;
        path = files.fullPathForFilename(name);
        if (path.empty()) return nullptr; // FileUtils logged the missing name once
        resolved_[name] = path;
    }
    // The key is the path, so two names that resolve to one file share one texture.
    auto it = textures_.find(path);
    if (it != textures_.end()) {
        it->second.lastRequest = now();
        return it->second.texture.get();
    }
    // A path that failed a real request gives null from here on, without another read, until
    // removeAll.
    if (failed_.count(path)) return nullptr;

    // A PNG's header gives its size at once; the file itself is read and decoded in the
    // background. One that does not end as a PNG does (cut short) keeps its size but is
    // decoded here and now, so what is wrong with it is said at once, drawn or not; loading
    // ahead leaves it to the real request.
    std::string error;
    int w = 0, h = 0;
    bool whole = false;
    const std::vector<unsigned char> head = PictureDecoder::readHeader(path, &whole);
    const bool sized = PictureDecoder::pngSize(head.data(), head.size(), &w, &h);
    if (sized && !whole && quiet) return nullptr;
    Texture* tex = sized ? Texture::createDecodingFile(path, w, h)
                         : decodedTexture(PictureDecoder::decodeFileNow(path), path, error);
    if (tex && sized && !whole) tex->finishDecoding();
    if (!tex) {
        if (!quiet) {
            failed_[path] = true;
            logTagged("engine", "cannot load picture %s: %s", name.c_str(), error.c_str());
        }
        return nullptr;
    }
    // Reached only when a real request had to make the texture; cached pictures returned above.
    if (!quiet) noteLoad(name);
    remember(path, tex);
    return tex;
}

Texture* TextureCache::addImageFromMemory(const void* data, size_t size, const std::string& key) {
    return loadFromMemory(data, size, key, false);
}

Texture* TextureCache::preloadImageFromMemory(const void* data, size_t size, const std::string& key) {
    return loadFromMemory(data, size, key, true);
}

Texture* TextureCache::loadFromMemory(const void* data, size_t size, const std::string& key, bool quiet) {
    // A cached key answers before data is looked at, so data may be null in that case.
    if (Texture* cached = textureForKey(key)) return cached;
    if (failed_.count(key)) return nullptr;
    if (!data || size == 0 || size > 0x7fffffff) {
        if (quiet) return nullptr;
        failed_[key] = true;
        logTagged("engine", "empty picture data: %s", key.c_str());
        return nullptr;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string error;
    int w = 0, h = 0;
    const bool sized = PictureDecoder::pngSize(bytes, size, &w, &h), whole = PictureDecoder::pngEnds(bytes, size);
    if (sized && !whole && quiet) return nullptr;
    // The bytes are copied because decoding may go on after the return, when the caller's buffer
    // may be gone.
    Texture* tex = sized ? Texture::createDecoding(std::vector<unsigned char>(bytes, bytes + size), w, h, key)
                         : decodedTexture(PictureDecoder::decodeNow(bytes, size), key, error);
    if (tex && sized && !whole) tex->finishDecoding();
    if (!tex) {
        if (quiet) return nullptr;
        failed_[key] = true;
        logTagged("engine", "cannot decode picture data %s: %s", key.c_str(), error.c_str());
        return nullptr;
    }
    remember(key, tex);
    return tex;
}

void TextureCache::noteLoad(const std::string& name) {
    LoadWatch::noteLoad("picture", name);
}

Texture* TextureCache::textureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return nullptr;
    it->second.lastRequest = now();
    return it->second.texture.get();
}

void TextureCache::removeUnusedTextures(unsigned long requestedSince) { takeUnusedTextures(requestedSince); }

std::vector<RefPtr<Texture>> TextureCache::takeUnusedTextures(unsigned long requestedSince) {
    std::vector<RefPtr<Texture>> taken;
    for (auto it = textures_.begin(); it != textures_.end();) {
        const Entry& e = it->second;
        // A count of 1 is the cache's own reference. With requestedSince 100, an entry stamped 99
        // goes and one stamped 100 stays.
        if (e.texture->getReferenceCount() == 1 && e.lastRequest < requestedSince) {
            // The vector must hold its reference before the erase, which would otherwise drop the
            // last one and destroy the texture. The entry e refers to is gone after the erase.
            taken.push_back(e.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void TextureCache::removeAll() {
    // Textures held elsewhere live on, but the next request for one makes a second texture.
    // Clearing the other two maps lets failed pictures be tried again and names be resolved
    // afresh.
    textures_.clear();
    failed_.clear();
    resolved_.clear();
}

std::vector<std::string> TextureCache::cachedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : textures_) keys.push_back(key);
    return keys;
}

} // namespace eng
