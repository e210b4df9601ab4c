#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {
class Scene;
}

namespace yomineko::qa {

// One line of the event log: host calls, sounds, music, log lines, scene changes, web view
// calls, text entry ("text": "start"/"stop").
struct Event {
    unsigned long frame = 0;
    std::string type; // "host", "sound", "music", "log", "scene", "web"
    std::string name;
    nlohmann::json args = nlohmann::json::array();
    nlohmann::json toJson() const;
};

struct QaOptions {
    int frameWidth = 640, frameHeight = 960; // pixels
    std::string dataDir;                     // "" = a fresh temporary directory, removed at the end
    std::string resourceDir;                 // "" = the built resource tree
    std::string language = "ja";             // ja | en | zh
    uint32_t seed = 1;
    std::string eventsFile;                  // JSON lines written as events happen; "" = none
    std::string infoBaseUrl;                 // "" = the built-in information page address
    int day = 20185;                         // today's day number (2025-04-07), moved by `date` / `days`
    std::string filesDir;                    // where offered files go ("Back up"); "" = "files" in the data folder
};

// The real game on the headless renderer with recording audio, host bridge and web view,
// driven by the QA script language (see hosts/headless/README.md). One session per process
// at a time: it owns the director and the engine's singletons while it lives.
class QaSession {
public:
    explicit QaSession(const QaOptions& options);
    ~QaSession();
    QaSession(const QaSession&) = delete;
    QaSession& operator=(const QaSession&) = delete;

    // False when the session could not be set up (no frame surface, no event file, bad
    // resource folder, a progress store that cannot be opened); error() says why and run()
    // fails at once.
    bool ok() const;
    // The set-up failed on the progress store: in use by another copy, or its folder unusable.
    bool storeUnavailable() const;

    // Runs the app's start-up with the title first (the script's `launch`). False when the
    // game already runs.
    bool launch();
    // The same start-up with another first scene: `start main|menu|quiz`, and tests that run
    // scenes of their own. The factory is called once, during the launch.
    bool startScene(const std::function<eng::Scene*()>& factory);

    // Runs script commands (lines or ";"-separated). False on the first failing command;
    // error() then names the line.
    bool run(const std::string& script);
    const std::string& error() const;

    const std::vector<Event>& events() const;
    // Events of one type, optionally with one name.
    std::vector<Event> eventsOf(const std::string& type, const std::string& name = "") const;
    nlohmann::json tree() const;   // running scene, as the `tree` command writes it
    nlohmann::json store() const;  // every key and value
    int32_t key(const std::string& name) const;
    bool screenshot(const std::string& path);
    eng::Scene* runningScene() const;
    unsigned long frame() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace yomineko::qa
