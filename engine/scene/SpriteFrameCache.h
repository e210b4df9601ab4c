#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

// Process-wide frames by name, filled from texture-atlas property lists
// (frames/metadata layout, formats 2 and 3; the texture named in metadata, next to the plist).
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    // Loads once per resolved file; a missing or damaged file is logged once and adds nothing.
    // Returns false when nothing was added.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Parses a sheet held in memory; plistPath names it in log lines and locates its picture.
    // Returns the number of frames added. Used by addSpriteFramesWithFile and the fuzzers.
    size_t addSpriteFramesWithData(const char* data, size_t size, const std::string& plistPath);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (logged once per name) when unknown. Valid while cached.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasFrame(const std::string& name) const;
    // The frames a sheet file (loaded by addSpriteFramesWithFile) added and still holds.
    std::vector<SpriteFrame*> getFramesOfFile(const std::string& plist) const;
    // Drops the sheets loaded from files whose frames nothing but the cache holds and that
    // were not asked for at or after step `requestedSince` (the director's step count at the
    // request), so their pictures can go. The director calls it when a scene has been replaced.
    void removeUnusedSheets(unsigned long requestedSince);
    void removeAll();

private:
    SpriteFrameCache() = default;
    size_t addFrames(const char* data, size_t size, const std::string& plistPath,
                     std::vector<std::pair<std::string, SpriteFrame*>>* added);
    struct Sheet {
        std::vector<std::pair<std::string, SpriteFrame*>> frames; // as added; held in frames_
        unsigned long lastRequest = 0;
    };
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, bool> loadedFiles_;
    std::map<std::string, Sheet> sheets_; // by resolved path
    mutable std::map<std::string, bool> unknownReported_;
};

} // namespace eng
