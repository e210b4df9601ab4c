/*
 * Ties a temporary folder and a log listener to the lifetime of a local object, so a test that
 * returns early still cleans up.
 */
#include "TestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace yktest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "yk-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its unique name over the X's in place, so pattern must
    // be a modifiable string.
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : pattern;
}

TempDir::~TempDir() {
    // With ec a failed removal does not throw, which would end the process from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full.string();
}

LogCapture::LogCapture() : sink_(std::make_shared<eng::MemoryLogSink>()) { eng::Log::addSink(sink_); }
LogCapture::~LogCapture() { eng::Log::removeSink(sink_); }

int LogCapture::count(const std::string& part) const {
    int n = 0;
    for (const auto& line : sink_->lines) n += line.text.find(part) != std::string::npos;
    return n;
}

int LogCapture::exactly(const std::string& text) const {
    int n = 0;
    for (const auto& line : sink_->lines) n += line.text == text;
    return n;
}

} // namespace yktest
