#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

// Finds resources by bare name: the resource root first, then each search path in order
// (earlier wins). A name with a folder ("util/x.png") is tried against each path the same
// way; an absolute path is used as it is. Resolution folders ("4x") are mirrors of the
// tree under the root: the whole walk is done in each of them, in order, before the plain one.
class FileUtils {
public:
    static FileUtils& getInstance();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // The tree's folders are listed once each, at their first lookup, so finding a name
    // among many search paths costs no file-system call per path.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }
    // Forgets what was found and listed in the tree. A name missing from every listing is
    // looked for on disk again, so only a file added in front of another of its name, or a
    // file removed, needs this.
    void rescan();
    // Relative paths are taken under the resource root. Appended at the end unless front.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    // As given to addSearchPath / setSearchPaths (relative ones as given).
    const std::vector<std::string>& getSearchPaths() const { return paths_; }
    // Folders under the root holding another resolution of some files, searched first.
    void setResolutionFolders(const std::vector<std::string>& folders);
    const std::vector<std::string>& getResolutionFolders() const { return resolutions_; }

    // Full path of an existing file, or "" (logged once per name and resource root) when none
    // is found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Whole file as text (by name or full path); "" and one log line when missing.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    // Folder part of a path ("a/b/c.plist" -> "a/b/").
    static std::string directoryOf(const std::string& path);
    // A name read from a content file that stays inside the resource tree: not absolute and
    // without a ".." part ("util/x.png" yes; "/etc/x", "../x.png", "a/../../x" no).
    static bool isNameInsideTree(const std::string& name);

private:
    FileUtils() = default;
    // Folder a search path stands for (relative ones under the resource root).
    std::string folderOf(const std::string& searchPath, const std::string& resolution) const;
    // Full path of an existing file by the lookup order above, or "".
    std::string find(const std::string& name) const;
    // One lookup walk, asking the folder listings (listed) or the file system.
    std::string walk(const std::string& name, bool listed) const;
    // True when path names a file of its folder's listing (the folder listed on first ask).
    bool isListedFile(const std::string& path) const;
    std::string root_;
    std::vector<std::string> paths_;
    std::vector<std::string> resolutions_;
    mutable std::vector<std::string> reportedMissing_;
    // Name -> full path found; cleared whenever the root or the paths change.
    mutable std::unordered_map<std::string, std::string> resolved_;
    // Folder (no trailing slash) -> names of the regular files in it; cleared with the root.
    mutable std::unordered_map<std::string, std::unordered_set<std::string>> listings_;
};

} // namespace eng
