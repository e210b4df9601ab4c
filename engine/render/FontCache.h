#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng {

// Open TrueType faces for text, kept for the process: one face per file and pixel size, and
// every face of a file reads the same copy of it, mapped into memory once (no file handle
// per size, and only the parts of the file that are read take memory). Main thread only.
class FontCache {
public:
    static FontCache& getInstance();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The face of the file at that size; null (logged once per file and size) when the file
    // cannot be read or is no font. Valid for the process.
    TTF_Font* open(const std::string& path, int pixels);
    // Faces asked for from now on are opened from the files anew (a file replaced by a fuller
    // one of the same name, as the browser's late data does); faces already handed out stay
    // open and valid for the process.
    void reopen();
    // Number of files held and of faces open (tests).
    size_t fileCount() const;
    size_t faceCount() const;

private:
    FontCache();
    ~FontCache();
    struct File;
    std::map<std::string, std::unique_ptr<File>> files_;
    std::map<std::pair<std::string, int>, TTF_Font*> faces_;
    // Set aside by reopen(), with the files they read.
    std::vector<std::unique_ptr<File>> retiredFiles_;
    std::vector<TTF_Font*> retiredFaces_;
};

} // namespace eng
