#pragma once

#include <string>

#include "game/common/ProgressFile.h"

namespace yomineko {

// A child's progress in and out of one file (ProgressFile), between the family's stores.
// Main thread; the store must be open (Family attached).
class ProgressBackup {
public:
    ProgressBackup() = delete;

    // What became of a file brought in.
    enum class Outcome {
        Imported,   // the file's progress is in the store (a new child, or the current one's replaced)
        Refused,    // the file is not one to take (ProgressFile::Refusal says why); nothing changed
        NoRoom,     // four children already; nothing changed
        StoreFailed // the store did not take it; nothing changed
    };
    struct Result {
        Outcome outcome = Outcome::Refused;
        ProgressFile::Refusal refusal = ProgressFile::Refusal::None;
        std::string message;    // one line for a log, a terminal or a test ("" when imported)
        std::string childName;  // the child who has the progress now (imported), or the file's child
    };

    // The file of child slot's progress (every key of its store but the device's list), read
    // in one statement so it is never half of a session; made today. False when the store
    // cannot be read.
    static bool exportChild(int slot, ProgressFile& out);
    static bool exportActive(ProgressFile& out);

    // Reads and checks bytes without changing anything (the dialog that asks before a
    // replace names the file's child from it).
    static Result check(const std::string& bytes, ProgressFile& out);
    // A new child with the file's name (" 2", " 3", ... added when a child has it already)
    // and colour (a free one when a child has it), whose store holds the file's progress:
    // written in one commit before the child joins the list.
    static Result importAsNewChild(const std::string& bytes);
    // The current child's progress becomes the file's, in one commit: keys the file lacks are
    // written back to 0 (absent and 0 read alike), the device's list is left alone. The
    // child keeps its name and colour.
    static Result replaceActive(const std::string& bytes);

    // name, or with " 2", " 3", ... when a child of the family has it (kept to ten characters).
    static std::string freeName(const std::string& name);
};

} // namespace yomineko
