/*
 * Turns resource names into paths of existing files and reads them whole. fullPathForFilename and
 * isFileExist look in resolved_ first, then call find, which walks the resolution folders, root
 * and search paths against cached folder listings and then, if need be, against the disk. Found
 * names are cached and misses are not, so a change to the root, search paths or resolution folders
 * clears resolved_. The const lookups change mutable caches without a lock, so use from several
 * threads needs locking outside.
 */
#include "engine/platform/FileUtils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

namespace eng {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty dir adds no slash, so a relative name stays relative, and a dir ending in one gets no
// second: join("res", "") gives "res/", and joining "util" to that gives "res/util".
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return *instance;
}

void FileUtils::setResourceRoot(const std::string& dir) {
    root_ = dir;
    rescan();
    reportedMissing_.clear(); // another tree: its missing files are news
}

void FileUtils::rescan() {
    resolved_.clear();
    listings_.clear();
}

bool FileUtils::isListedFile(const std::string& path) const {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return isRegularFile(path);
    const std::string folder = path.substr(0, slash);
    auto known = listings_.find(folder);
    if (known == listings_.end()) {
        std::unordered_set<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                // Links and file systems that do not say what an entry is are asked one by one.
                const bool file = entry->d_type == DT_REG ||
                                  ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                   isRegularFile(folder + "/" + entry->d_name));
                if (file) names.emplace(entry->d_name);
            }
            ::closedir(dir);
        }
        // A folder that could not be opened is stored as an empty set, so it is not opened again
        // for each name.
        known = listings_.emplace(folder, std::move(names)).first;
    }
    return known->second.count(path.substr(slash + 1)) != 0;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front)
        paths_.insert(paths_.begin(), path);
    else
        paths_.push_back(path);
    // The new path may put another file in front of one already found. listings_ stays, since it
    // describes folders and not their order.
    resolved_.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    paths_ = paths;
    resolved_.clear();
}

void FileUtils::setResolutionFolders(const std::vector<std::string>& folders) {
    resolutions_ = folders;
    resolved_.clear();
}

std::string FileUtils::folderOf(const std::string& searchPath, const std::string& resolution) const {
    if (!searchPath.empty() && searchPath.front() == '/') return searchPath;
    return join(join(root_, resolution), searchPath);
}

std::string FileUtils::find(const std::string& name) const {
    std::string found = walk(name, true);
    // No listings after the first walk means its candidates were already checked on disk, so a
    // second walk would find nothing new.
    if (!found.empty() || listings_.empty()) return found;
    // Missing everywhere by the listings: a file written since they were taken would be
    // missed for good, so the folders themselves are asked before the name is called missing.
    found = walk(name, false);
    // Some listing proved stale; which one is not known here, so all are taken again when next
    // needed.
    if (!found.empty()) listings_.clear();
    return found;
}

std::string FileUtils::walk(const std::string& name, bool listed) const {
    auto has = [&](const std::string& path) { return listed ? isListedFile(path) : isRegularFile(path); };
    // The resource root first, then each search path in order: the earliest holder wins.
    auto walkIn = [&](const std::string& resolution) -> std::string {
        if (!root_.empty()) {
            std::string candidate = join(join(root_, resolution), name);
            if (has(candidate)) return candidate;
        }
        for (const auto& p : paths_) {
            // Absolute search paths lie outside the tree and its mirrors.
            if (!resolution.empty() && !p.empty() && p.front() == '/') continue;
            std::string candidate = join(folderOf(p, resolution), name);
            // Folders outside the tree may gain files while the game runs: asked each time.
            const bool inTree = p.empty() || p.front() != '/';
            if (inTree ? has(candidate) : isRegularFile(candidate)) return candidate;
        }
        return "";
    };
    if (!root_.empty()) {
        for (const auto& r : resolutions_) {
            // An empty entry would run the plain walk ahead of the remaining resolutions.
            if (r.empty()) continue;
            std::string found = walkIn(r);
            if (!found.empty()) return found;
        }
    }
    // With root "res", resolution "4x" and search path "util", the name "x.png" is tried as
    // res/4x/x.png, res/4x/util/x.png, res/x.png and last res/util/x.png.
    return walkIn("");
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') {
        if (isRegularFile(name)) return name;
    } else {
        auto hit = resolved_.find(name);
        // Returned without a disk check, so a file deleted since is still reported until resolved_
        // is cleared.
        if (hit != resolved_.end()) return hit->second;
        std::string found = find(name);
        if (!found.empty()) return resolved_[name] = found;
    }
    // Absolute misses arrive here too. The search itself is repeated on each call; only the log
    // line is held back.
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
        reportedMissing_.push_back(name);
        logTagged("engine", "file not found: %s", name.c_str());
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    if (name.empty()) return false;
    if (name.front() == '/') return isRegularFile(name);
    if (resolved_.count(name)) return true;
    // Found is remembered like a full path asked for: loading ahead asks both, one walk does.
    std::string found = find(name);
    // Absence is an ordinary answer here, so nothing is logged.
    if (found.empty()) return false;
    resolved_[name] = found;
    return true;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    // The result is also empty for an existing file of no bytes, so emptiness alone does not prove
    // a file missing.
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logTagged("engine", "cannot read file: %s", path.c_str());
        return {};
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return "";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logTagged("engine", "cannot read file: %s", path.c_str());
        return "";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileUtils::isNameInsideTree(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (size_t start = 0; start <= name.size();) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        // Compares whole parts: "a/.." is refused at its second part, while "..x.png" passes
        // because that part is longer than two characters.
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
        start = slash + 1;
    }
    return true;
}

// The slash is kept so a file name can be appended directly; a bare name gives "".
std::string FileUtils::directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace eng
