/*
 * Serves faces from two maps: open() looks up path and size first, then the file's bytes, which it
 * loads on the first request for that path, and builds the face over them. Failures are stored as
 * null and not retried until reopen() empties both maps. An open face goes on reading its File's
 * bytes, so reopen() moves files and faces to the retired lists instead of freeing them.
 */
#include "engine/render/FontCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/base/Log.h"

namespace eng {

// A font file's bytes: mapped read-only where the system can, read into memory otherwise.
struct FontCache::File {
    const unsigned char* data = nullptr;
    size_t size = 0;
    void* mapped = nullptr;
    std::vector<unsigned char> copy;
    std::string path; // read through a file stream instead (see load)

    // Each call gives a new stream with its own read position, so faces sharing the bytes do not
    // disturb one another.
    SDL_RWops* open() const {
        return data ? SDL_RWFromConstMem(data, static_cast<int>(size)) : SDL_RWFromFile(path.c_str(), "rb");
    }

    ~File() {
        if (mapped) munmap(mapped, size);
    }

    bool load(const std::string& path) {
#ifdef __EMSCRIPTEN__
        // The browser's files already lie in memory, and mapping one would copy it: each
        // face reads the one in-memory file instead.
        this->path = path;
        return true;
#endif
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        // An empty file cannot be mapped, and the upper bound keeps the size within the int that
        // open() passes to SDL.
        if (fstat(fd, &st) != 0 || st.st_size <= 0 || st.st_size > 0x7fffffff) {
            ::close(fd);
            return false;
        }
        size = static_cast<size_t>(st.st_size);
        void* m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (m != MAP_FAILED) {
            mapped = m;
            data = static_cast<const unsigned char*>(m);
        } else {
            copy.resize(size);
            size_t got = 0;
            // read() may return fewer bytes than asked, so it repeats; an error or early end
            // leaves got short and the load fails.
            while (got < size) {
                ssize_t n = ::read(fd, copy.data() + got, size - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            if (got != size) {
                ::close(fd);
                return false;
            }
            data = copy.data();
        }
        ::close(fd);
        return true;
    }
};

FontCache& FontCache::getInstance() {
    // Never destroyed: labels released during static destruction may still ask for faces.
    static FontCache* cache = new FontCache();
    return *cache;
}

FontCache::FontCache() = default;
FontCache::~FontCache() = default;

TTF_Font* FontCache::open(const std::string& path, int pixels) {
    if (path.empty()) return nullptr;
    auto key = std::make_pair(path, pixels);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;

    TTF_Font* face = nullptr;
    auto known = files_.find(path);
    if (known == files_.end()) {
        auto file = std::make_unique<File>();
        if (!file->load(path)) {
            logTagged("engine", "cannot open font %s: the file cannot be read", path.c_str());
            file.reset();
        }
        // A null is stored for an unreadable file too, so asking for another size does not touch
        // the disk again.
        known = files_.emplace(path, std::move(file)).first;
    }
    if (const File* file = known->second.get()) {
        SDL_RWops* rw = file->open();
        // The 1 gives the stream to SDL_ttf, which closes it; the bytes beneath stay with the
        // File.
        face = rw ? TTF_OpenFontRW(rw, 1, pixels) : nullptr;
        if (!face) logTagged("engine", "cannot open font %s: %s", path.c_str(), TTF_GetError());
    }
    faces_[key] = face;
    return face;
}

void FontCache::reopen() {
    // Moving the pointer leaves the File at its address, so streams of open faces still point at
    // valid bytes.
    for (auto& [path, file] : files_)
        if (file) retiredFiles_.push_back(std::move(file));
    for (const auto& [key, face] : faces_)
        if (face) retiredFaces_.push_back(face);
    files_.clear();
    faces_.clear();
}

size_t FontCache::fileCount() const {
    size_t n = 0;
    for (const auto& [path, file] : files_)
        if (file) ++n;
    return n;
}

size_t FontCache::faceCount() const {
    size_t n = 0;
    for (const auto& [key, face] : faces_)
        if (face) ++n;
    return n;
}

} // namespace eng
