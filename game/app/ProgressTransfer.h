#pragma once

#include <string>

namespace yomineko {

// The progress backup for hosts (command-line options, the QA driver's commands): the
// current child's file out, a file in as a new child or over the current child. Main
// thread, after the app's start-up attached the family.
struct ProgressTransfer {
    struct Outcome {
        bool ok = false;
        std::string message;  // why not, in one line ("" when ok)
        std::string child;    // the child who has the progress now
    };

    // For hosts that bring files in or out without starting the game: finds the children of
    // the open store, as the start-up does.
    static void attachFamily();
    // The current child's name as the game shows it.
    static std::string currentChild();
    // The current child's file: its name (ProgressFile::fileName) and its bytes.
    static Outcome exportActive(std::string& fileName, std::string& bytes);
    static Outcome importAsNewChild(const std::string& bytes);
    static Outcome replaceActive(const std::string& bytes);
};

} // namespace yomineko
