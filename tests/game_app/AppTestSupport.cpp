/*
 * Gives the app tests a temporary folder and a log recorder, both tied to object lifetime. TempDir
 * creates its folder on construction and deletes it with its contents on destruction, and
 * LogCapture sees the lines logged while it exists.
 */
#include "AppTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace apptest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "yk-app-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : pattern;
}

TempDir::~TempDir() {
    // The error code keeps a failed delete from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
}

LogCapture::LogCapture() : sink_(std::make_shared<eng::MemoryLogSink>()) { eng::Log::addSink(sink_); }
LogCapture::~LogCapture() { eng::Log::removeSink(sink_); }

int LogCapture::exactly(const std::string& text) const {
    int n = 0;
    for (const auto& line : sink_->lines) n += line.text == text;
    return n;
}

int LogCapture::containing(const std::string& part) const {
    int n = 0;
    for (const auto& line : sink_->lines) n += line.text.find(part) != std::string::npos;
    return n;
}

} // namespace apptest
