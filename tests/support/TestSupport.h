#pragma once

#include <memory>
#include <string>

#include "engine/base/Log.h"

// Fixtures shared by the unit tests of every module.
namespace yktest {

// A fresh directory under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes bytes to path()/relative, creating folders on the way; returns the full path.
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::string path_;
};

// Catches every log line while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Lines whose text contains part.
    int count(const std::string& part) const;
    // Lines whose text is exactly text.
    int exactly(const std::string& text) const;
    size_t size() const { return sink_->lines.size(); }
    const eng::MemoryLogSink& sink() const { return *sink_; }

private:
    std::shared_ptr<eng::MemoryLogSink> sink_;
};

} // namespace yktest
