/*
 * Turns sprite sheet property lists into named frames and keeps them in one process-wide table.
 * Loading a file resolves its path, records the attempt, and hands the bytes to addFrames, which
 * checks the document, finds the picture and registers the entries that fit inside it. The name
 * table holds the counted references, while the per-sheet lists hold plain pointers that must be
 * compared with the table before use, since a later sheet can take over a name. Eviction works by
 * whole sheets and also forgets the load record, so that the file can be loaded again.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <plist/plist.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/LoadWatch.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/PropertyList.h"

namespace eng {

namespace {

// Reads the numbers of "{{x,y},{w,h}}" or "{w,h}"; false unless exactly `count` finite ones.
bool parseNumbers(const std::string& text, float* out, int count) {
    int n = 0;
    const char* p = text.c_str();
    while (*p) {
        // Braces, commas and blanks are plain separators and nesting is not checked, so
        // "{{1,2},{3,4}}" and "1 2 3 4" read the same.
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') { ++p; continue; }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // Fails on text that is no number, on one number too many and on magnitudes above 1e7. out
        // may be partly filled by then, so callers parse into a local array.
        if (end == p || n >= count || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
        out[n++] = static_cast<float>(v);
        p = end;
    }
    return n == count;
}

constexpr auto stringOf = &PropertyList::stringOf;

// Numbers of a sprite sheet must be finite; anything else counts as absent.
bool numberOf(plist_t node, double* out) { return PropertyList::numberOf(node, out) && std::isfinite(*out); }

// A boolean, or a number that is not 0.
bool boolOf(plist_t node) {
    double d = 0;
    return numberOf(node, &d) && d != 0;
}

bool rectOf(plist_t dict, const char* key, Rect* r) {
    float v[4];
    if (!parseNumbers(stringOf(plist_dict_get_item(dict, key)), v, 4)) return false;
    *r = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

// Leaves a and b untouched on failure, which lets readFrame preset defaults and ignore the result.
bool pairOf(plist_t dict, const char* key, float* a, float* b) {
    float v[2];
    if (!parseNumbers(stringOf(plist_dict_get_item(dict, key)), v, 2)) return false;
    *a = v[0];
    *b = v[1];
    return true;
}

struct FrameSpec {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
};

// One frame entry in either layout: frame/offset/rotated/sourceSize (format 2 and
// TexturePacker's 3) or textureRect/spriteOffset/textureRotated/spriteSourceSize (format 3).
bool readFrame(plist_t entry, int format, FrameSpec* out) {
    if (!entry || plist_get_node_type(entry) != PLIST_DICT) return false;
    // Format 0 gives each number its own key and has no rotation. Position and size are required,
    // while a missing original size falls back to the frame's own.
    if (format == 0) {
        double x, y, w, h, ox = 0, oy = 0, sw = 0, sh = 0;
        if (!numberOf(plist_dict_get_item(entry, "x"), &x) || !numberOf(plist_dict_get_item(entry, "y"), &y) ||
            !numberOf(plist_dict_get_item(entry, "width"), &w) || !numberOf(plist_dict_get_item(entry, "height"), &h))
            return false;
        numberOf(plist_dict_get_item(entry, "offsetX"), &ox);
        numberOf(plist_dict_get_item(entry, "offsetY"), &oy);
        if (!numberOf(plist_dict_get_item(entry, "originalWidth"), &sw)) sw = w;
        if (!numberOf(plist_dict_get_item(entry, "originalHeight"), &sh)) sh = h;
        out->rect = Rect(float(x), float(y), float(w), float(h));
        out->offset = Vec2(float(ox), float(oy));
        out->original = Size(float(std::fabs(sw)), float(std::fabs(sh)));
        return true;
    }
    // From here the keys present decide the layout, not the format number; "frame" wins when an
    // entry has both.
    if (plist_dict_get_item(entry, "frame")) {
        if (!rectOf(entry, "frame", &out->rect)) return false;
        out->rotated = boolOf(plist_dict_get_item(entry, "rotated"));
        float ox = 0, oy = 0;
        pairOf(entry, "offset", &ox, &oy);
        out->offset = Vec2(ox, oy);
        // Preset for a missing sourceSize: a 40x30 rect then keeps 40x30 as its original size.
        float sw = out->rect.size.width, sh = out->rect.size.height;
        pairOf(entry, "sourceSize", &sw, &sh);
        out->original = Size(std::fabs(sw), std::fabs(sh));
        return true;
    }
    if (plist_dict_get_item(entry, "textureRect")) {
        if (!rectOf(entry, "textureRect", &out->rect)) return false;
        out->rotated = boolOf(plist_dict_get_item(entry, "textureRotated"));
        float ox = 0, oy = 0;
        pairOf(entry, "spriteOffset", &ox, &oy);
        out->offset = Vec2(ox, oy);
        float sw = out->rect.size.width, sh = out->rect.size.height;
        // spriteSize is consulted only when spriteSourceSize does not parse; failing both, the
        // rect's size stands.
        if (!pairOf(entry, "spriteSourceSize", &sw, &sh)) pairOf(entry, "spriteSize", &sw, &sh);
        out->original = Size(std::fabs(sw), std::fabs(sh));
        return true;
    }
    return false;
}

} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

// False means either that nothing could be added or that the file was requested before, so the
// result does not tell whether the frames are present.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils& fu = FileUtils::getInstance();
    std::string path = fu.fullPathForFilename(plist);
    if (path.empty()) return false; // FileUtils logged the missing name once
    const unsigned long now = LoadWatch::currentStep();
    auto seen = loadedFiles_.find(path);
    if (seen != loadedFiles_.end()) {
        auto sheet = sheets_.find(path);
        // A repeated request counts as fresh interest and can keep the sheet through the next
        // removeUnusedSheets.
        if (sheet != sheets_.end()) sheet->second.lastRequest = now;
        return false; // loaded (or failed) before
    }
    // Recorded as failed before the read, so a sheet that yields nothing is not tried again on
    // each request. Such a record stays until removeAll, because removeUnusedSheets walks only
    // sheets_.
    loadedFiles_[path] = false;
    LoadWatch::noteLoad("sprite sheet", plist);
    std::vector<unsigned char> data = fu.getDataFromFile(path);
    Sheet sheet;
    sheet.lastRequest = now;
    size_t added = addFrames(reinterpret_cast<const char*>(data.data()), data.size(), path, &sheet.frames);
    loadedFiles_[path] = added > 0;
    if (added > 0) sheets_[path] = std::move(sheet);
    return added > 0;
}

// With no list to fill, these frames belong to no sheet: getFramesOfFile does not report them and
// removeUnusedSheets does not drop them.
size_t SpriteFrameCache::addSpriteFramesWithData(const char* data, size_t size, const std::string& plistPath) {
    return addFrames(data, size, plistPath, nullptr);
}

// Document and picture are checked before the first frame is created, so a refused sheet leaves
// frames_ as it was. After that a bad entry is skipped and the others still load.
size_t SpriteFrameCache::addFrames(const char* data, size_t size, const std::string& plistPath,
                                   std::vector<std::pair<std::string, SpriteFrame*>>* addedFrames) {
    if (!data || size == 0 || size > 64u * 1024u * 1024u) {
        logTagged("engine", "sprite sheet %s is empty or too large", plistPath.c_str());
        return 0;
    }
    const PropertyList doc(data, size, plistPath);
    if (!doc.isDictionary()) {
        logTagged("engine", "sprite sheet %s is not a property list dictionary", plistPath.c_str());
        return 0;
    }
    plist_t frames = plist_dict_get_item(doc.root(), "frames");
    plist_t meta = plist_dict_get_item(doc.root(), "metadata");
    if (!frames || plist_get_node_type(frames) != PLIST_DICT) {
        logTagged("engine", "sprite sheet %s has no frames", plistPath.c_str());
        return 0;
    }
    int format = 2;
    std::string textureName;
    if (meta && plist_get_node_type(meta) == PLIST_DICT) {
        double f = 2;
        // The range test must precede the cast, as converting a double that does not fit an int is
        // undefined. The cast truncates, so 2.9 reads as 2; values out of range become -1 and are
        // refused below.
        if (numberOf(plist_dict_get_item(meta, "format"), &f)) format = f >= 0 && f <= 3 ? static_cast<int>(f) : -1;
        textureName = stringOf(plist_dict_get_item(meta, "textureFileName"));
        if (textureName.empty()) textureName = stringOf(plist_dict_get_item(meta, "realTextureFileName"));
    }
    if (format < 0 || format > 3) {
        logTagged("engine", "sprite sheet %s has unknown format %d", plistPath.c_str(), format);
        return 0;
    }
    // An embedded NUL would cut the name short wherever it is used as a C string, so such names
    // are refused before a path is built.
    if (textureName.size() > 1024 || textureName.find('\0') != std::string::npos) {
        logTagged("engine", "sprite sheet %s names an unusable picture file", plistPath.c_str());
        return 0;
    }
    if (!textureName.empty() && !FileUtils::isNameInsideTree(textureName)) {
        logTagged("engine", "sprite sheet %s names a picture outside the resource tree (%s); refused", plistPath.c_str(),
                  textureName.c_str());
        return 0;
    }
    if (textureName.empty()) {
        // No name given: the picture shares the sheet's name.
        std::string base = plistPath.substr(FileUtils::directoryOf(plistPath).size());
        // Only the last extension is replaced: "a.b.plist" gives "a.b.png", and a name without a
        // dot just gains ".png".
        size_t dot = base.rfind('.');
        textureName = (dot == std::string::npos ? base : base.substr(0, dot)) + ".png";
    }
    // The picture is looked for beside the sheet first, then through the search paths.
    FileUtils& fu = FileUtils::getInstance();
    std::string beside = FileUtils::directoryOf(plistPath) + textureName;
    Texture* texture = nullptr;
    // A picture that exists beside the sheet but fails to load ends the search; the search paths
    // are not tried for it.
    if (!FileUtils::directoryOf(plistPath).empty() && fu.isFileExist(beside))
        texture = TextureCache::getInstance().addImage(beside);
    else if (fu.isFileExist(textureName))
        texture = TextureCache::getInstance().addImage(textureName);
    if (!texture) {
        logTagged("engine", "sprite sheet %s: picture %s missing or damaged", plistPath.c_str(), textureName.c_str());
        return 0;
    }
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());

    size_t added = 0, skipped = 0;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(frames, &it);
    while (it) {
        char* key = nullptr;
        plist_t entry = nullptr;
        plist_dict_next_item(frames, it, &key, &entry);
        // A null key marks the end. Otherwise libplist hands over a heap string that the caller
        // must free, so it is copied into name first.
        if (!key) break;
        std::string name = key;
        free(key);
        FrameSpec spec;
        bool ok = readFrame(entry, format, &spec);
        if (ok) {
            // The packed area (turned when rotated) must lie inside the picture.
            const Rect& r = spec.rect;
            // The rect stores the upright size, so a rotated 40x20 frame covers an area 20 wide
            // and 40 high in the picture.
            float rw = spec.rotated ? r.size.height : r.size.width;
            float rh = spec.rotated ? r.size.width : r.size.height;
            // Half a pixel of slack absorbs rounding: in a picture 64 wide, a right edge at 64.5
            // still passes.
            ok = r.origin.x >= 0 && r.origin.y >= 0 && rw > 0 && rh > 0 && r.origin.x + rw <= tw + 0.5f &&
                 r.origin.y + rh <= th + 0.5f;
        }
        if (!ok) {
            ++skipped;
            continue;
        }
        SpriteFrame* f = SpriteFrame::create(texture, spec.rect, spec.rotated, spec.offset, spec.original);
        f->setName(name);
        // Replaces a frame already stored under this name; the earlier sheet's pointer then no
        // longer matches the table, which is how that sheet loses its claim.
        frames_[name] = f;
        if (addedFrames) addedFrames->emplace_back(name, f);
        ++added;
    }
    free(it);
    if (skipped > 0)
        logTagged("engine", "sprite sheet %s: %zu damaged frame(s) skipped", plistPath.c_str(), skipped);
    return added;
}

// The frame is renamed too, so one stored under two names reports the later one.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->setName(name);
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    if (!unknownReported_.count(name)) {
        // The mark outlives a later arrival of the frame, so a name is logged once until
        // removeAll.
        unknownReported_[name] = true;
        logTagged("engine", "unknown sprite frame: %s", name.c_str());
    }
    return nullptr;
}

bool SpriteFrameCache::hasFrame(const std::string& name) const { return frames_.count(name) != 0; }

std::vector<SpriteFrame*> SpriteFrameCache::getFramesOfFile(const std::string& plist) const {
    std::vector<SpriteFrame*> out;
    FileUtils& fu = FileUtils::getInstance();
    if (!fu.isFileExist(plist)) return out;
    auto sheet = sheets_.find(fu.fullPathForFilename(plist));
    if (sheet == sheets_.end()) return out;
    for (const auto& [name, frame] : sheet->second.frames) {
        auto it = frames_.find(name);
        // The listed pointer is compared, not followed, until the table confirms that it still
        // holds this very frame.
        if (it != frames_.end() && it->second.get() == frame) out.push_back(frame);
    }
    return out;
}

// A sheet stays or goes as a whole: one frame held elsewhere, or a recent enough request, keeps
// all of it. With requestedSince 120, a sheet last requested at step 120 stays and one from step
// 119 may go.
void SpriteFrameCache::removeUnusedSheets(unsigned long requestedSince) {
    for (auto sheet = sheets_.begin(); sheet != sheets_.end();) {
        // A frame a later sheet replaced under the same name belongs to that sheet now.
        std::vector<std::map<std::string, RefPtr<SpriteFrame>>::iterator> own;
        bool used = sheet->second.lastRequest >= requestedSince;
        for (const auto& [name, frame] : sheet->second.frames) {
            auto it = frames_.find(name);
            if (it == frames_.end() || it->second.get() != frame) continue;
            // One reference is the table's own, so a higher count means another holder.
            if (frame->getReferenceCount() > 1) used = true;
            own.push_back(it);
        }
        if (used) {
            ++sheet;
            continue;
        }
        // Erasing from a std::map leaves iterators to other entries valid, so the collected ones
        // can be erased in turn.
        for (auto it : own) frames_.erase(it);
        // Must come before the sheet is erased, since the key lives in that entry. Were the record
        // kept, a later request would be answered as already loaded and bring nothing back.
        loadedFiles_.erase(sheet->first);
        sheet = sheets_.erase(sheet);
    }
}

// Failed files and reported names are forgotten as well, so both are tried and logged afresh.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    loadedFiles_.clear();
    sheets_.clear();
    unknownReported_.clear();
}

} // namespace eng
