#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/UserStore.h"

namespace yomineko {

// One child's whole progress as one file a parent can keep or move (docs/progress-file.md):
// JSON with a format version, the game's version, the child's name and colour, the day it
// was made and every progress key of the child's store, under a CRC-32 of its content.
// Pure: no store, no files; the family's backup reads and writes the store around it.
struct ProgressFile {
    // The format this game writes and the newest it reads.
    static constexpr int kFormatVersion = 1;
    // Files larger than this are refused before they are parsed (six grades are ~60 KB).
    static constexpr size_t kMaxBytes = 1024 * 1024;
    // Why a file was refused; None for one that was read.
    enum class Refusal { None, TooLarge, NotOurs, NewerFormat, ChecksumMismatch, BadChild, BadValue };
    // Says whether one key and value may go into a child's store ("" yes, else why not).
    using ValueCheck = std::function<std::string(const std::string& key, const eng::UserStore::Value& value)>;

    int formatVersion = kFormatVersion;
    std::string gameVersion;  // the game that wrote it ("1.0.0"; "" when the host did not say)
    std::string childName;    // a clean child's name (1-10 characters)
    int childColour = 0;      // index into the children's colours, 0-3
    int madeOnDay = 0;        // Calendar day number of the day it was made
    std::vector<eng::UserStore::Change> progress;  // ordered by key, no key twice

    // The file's text (UTF-8 JSON, one progress key a line).
    std::string write() const;
    // Reads bytes into out; on refusal out is left as it was, why says what is wrong in one
    // line. check decides each progress key and value (see ProgressValues.h).
    static Refusal read(const std::string& bytes, const ValueCheck& check, ProgressFile& out, std::string& why);
    // "yomineko-<name>-<YYYY-MM-DD>.yomineko", the name kept to letters (any script), digits,
    // '-' and '_' (spaces become '_'; a name of nothing else becomes "child"), so no name can
    // make it a path or a name some system refuses.
    std::string fileName() const;
};

// Keys of a store that describe the device rather than the child (the children's list kept
// in the first child's store): left out of a file and refused in one.
bool isDeviceKey(const std::string& key);

} // namespace yomineko
