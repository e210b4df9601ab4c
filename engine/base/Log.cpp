/*
 * Turns printf-style calls into tagged lines and hands each line to the installed sinks. log() and
 * logTagged() format the text, then both go through Log::write, which falls back to stderr when
 * the sink list is empty. The list and the application tag are shared by the whole program, and no
 * lock guards them.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdarg>

#include "engine/base/StringFormat.h"

namespace eng {

namespace {
std::vector<std::shared_ptr<LogSink>>& sinks() {
    // Never destroyed, so logging from static destructors still finds a valid list.
    static auto* list = new std::vector<std::shared_ptr<LogSink>>();
    return *list;
}
} // namespace

void Log::addSink(std::shared_ptr<LogSink> sink) {
    if (sink) sinks().push_back(std::move(sink));
}

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    auto& list = sinks();
    // Removes every entry for this sink, even if it was added more than once.
    list.erase(std::remove(list.begin(), list.end(), sink), list.end());
}

void Log::clearSinks() { sinks().clear(); }

void Log::write(const char* tag, const std::string& text) {
    LogLine line{tag ? tag : "", text};
    // A sink may remove itself while writing: walk a copy.
    auto list = sinks();
    if (list.empty()) {
        StderrLogSink().write(line);
        return;
    }
    // The copy also shares ownership, so a sink that removes itself stays alive until its write
    // returns.
    for (auto& sink : list) sink->write(line);
}

namespace {
std::string& appTagStorage() {
    static auto* tag = new std::string("app");
    return *tag;
}
} // namespace

void Log::setAppTag(const std::string& tag) { appTagStorage() = tag; }
const std::string& Log::appTag() { return appTagStorage(); }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    Log::write(Log::appTag().c_str(), text);
}

void logTagged(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    Log::write(tag, text);
}

void StderrLogSink::write(const LogLine& line) {
    std::fprintf(stderr, "[%s] %s\n", line.tag.c_str(), line.text.c_str());
}

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::write(const LogLine& line) {
    // A failed open leaves a null handle, and lines are then dropped.
    if (!file_) return;
    std::fprintf(file_, "[%s] %s\n", line.tag.c_str(), line.text.c_str());
    // Flushing each line keeps the log complete up to a crash of the program.
    std::fflush(file_);
}

bool MemoryLogSink::contains(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

} // namespace eng
