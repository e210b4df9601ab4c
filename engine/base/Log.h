#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// One line of the debug log.
struct LogLine {
    std::string tag;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogLine& line) = 0;
};

// Debug log: printf-style, one line per call, fanned out to the installed sinks.
// With no sink installed lines go to stderr.
class Log {
public:
    static void addSink(std::shared_ptr<LogSink> sink);
    static void removeSink(const std::shared_ptr<LogSink>& sink);
    static void clearSinks();
    static void write(const char* tag, const std::string& text);
    // The tag of log() lines, named by the application at start-up ("app" until then).
    static void setAppTag(const std::string& tag);
    static const std::string& appTag();
};

// Lines of the application go under its tag (Log::appTag()); the engine's under "engine".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

class StderrLogSink : public LogSink {
public:
    void write(const LogLine& line) override;
};

// Appends to a file, one line each, flushed per line.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    bool isOpen() const { return file_ != nullptr; }
    void write(const LogLine& line) override;
private:
    std::FILE* file_ = nullptr;
};

// Keeps every line; tests and the QA driver read it.
class MemoryLogSink : public LogSink {
public:
    void write(const LogLine& line) override { lines.push_back(line); }
    bool contains(const std::string& text) const;
    std::vector<LogLine> lines;
};

} // namespace eng
