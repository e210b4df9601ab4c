/*
 * Writes a file the game hands out into the user's Documents folder and tells the caller where it
 * landed. offer() uses the folder given at construction or asks documentsFolder() anew, makes it,
 * looks for a name not yet taken and leaves the writing to host::writeProgressFile. The string
 * where carries the path on success and the reason on failure.
 */
#include "hosts/desktop/DocumentsFileExchange.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "hosts/common/ProgressFileIo.h"

namespace yomineko {

namespace fs = std::filesystem;

namespace {
constexpr const char* kUserDirsFile = "user-dirs.dirs";
constexpr const char* kDocumentsKey = "XDG_DOCUMENTS_DIR=";
constexpr const char* kDefaultDocuments = "Documents";

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
} // namespace

std::string DocumentsFileExchange::documentsFolder() {
    const std::string home = env("HOME");
    // Without HOME neither the default nor a $HOME in the file can be resolved; the empty result
    // makes offer() refuse.
    if (home.empty()) return {};
    const std::string config = env("XDG_CONFIG_HOME").empty() ? home + "/.config" : env("XDG_CONFIG_HOME");
    // user-dirs.dirs lines read XDG_DOCUMENTS_DIR="$HOME/Documents" (only $HOME is expanded).
    std::ifstream in(fs::path(config) / kUserDirsFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(kDocumentsKey, 0) != 0) continue;
        std::string v = line.substr(std::char_traits<char>::length(kDocumentsKey));
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // Cuts the 5 characters of $HOME: with HOME=/home/a, "$HOME/Docs" becomes "/home/a/Docs".
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        // "$HOME/" alone means the user turned the folder off: fall back to ~/Documents.
        if (!v.empty() && v.front() == '/' && fs::path(v).lexically_normal() != fs::path(home + "/").lexically_normal())
            return v;
    }
    return home + "/" + kDefaultDocuments;
}

bool DocumentsFileExchange::offer(const std::string& name, const std::string& bytes, std::string& where) {
    const std::string folder = folder_.empty() ? documentsFolder() : folder_;
    if (folder.empty()) {
        where = "no Documents folder (HOME is not set)";
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Folders in the name are dropped: "a/b.txt" is written as "b.txt".
    const fs::path plain = fs::path(name).filename();
    fs::path path = fs::path(folder) / plain;
    // The number goes before the extension: with a.txt taken, "a (2).txt" is tried, then "a
    // (3).txt". A check that fails counts as not there and ends the search.
    for (int n = 2; fs::exists(path, ec) && n < 1000; ++n)
        path = fs::path(folder) / (plain.stem().string() + " (" + std::to_string(n) + ")" + plain.extension().string());
    std::string why;
    if (!host::writeProgressFile(path.string(), bytes, why)) {
        where = why;
        eng::logTagged("desktop", "files: %s", why.c_str());
        return false;
    }
    where = path.string();
    eng::logTagged("desktop", "files: wrote %s", where.c_str());
    return true;
}

} // namespace yomineko
