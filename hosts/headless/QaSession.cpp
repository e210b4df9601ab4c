/*
 * Runs the game without a window under the control of QA scripts, with its surroundings replaced
 * by a seeded random source, a fixed calendar, an offscreen surface and recorders for sound, web
 * view, host calls and text entry. The recorders hand their calls to Impl::emit(), which stamps
 * them with the frame count and keeps them as events. The constructor runs setUp(), run() parses a
 * script and executes it command by command, and the destructor runs tearDown(). The pieces are
 * installed process-wide, so sessions must follow one another, not overlap.
 */
#include "hosts/headless/QaSession.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <typeinfo>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TextInput.h"
#include "engine/platform/UserStore.h"
#include "engine/platform/fixed/FixedCalendar.h"
#include "engine/platform/recording/RecordingTextInputBackend.h"
#include "engine/render/View.h"
#include "engine/render/sdl/SdlOffscreenSurface.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"
#include "engine/webview/EmbeddedWebView.h"
#include "engine/webview/recording/RecordingWebViewBackend.h"
#include "game/app/AppIdentity.h"
#include "game/common/HostBridge.h"
#include "game/common/InfoPage.h"
#include "game/common/recording/RecordingHostBridge.h"
#include "hosts/common/HostAppDelegate.h"
#include "hosts/common/NodeTree.h"
#include "hosts/common/StoreDump.h"
#include "hosts/common/SceneStarter.h"
#include "hosts/common/ShownItems.h"
#include "hosts/common/StoreProblem.h"
#include "hosts/headless/QaScript.h"

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace yomineko::qa {
namespace {
using host::tidy;

constexpr const char* kViewName = "yomineko-qa";
// The touch commands share this one id, so a script plays a single finger.
constexpr int kTouchId = 0;
// Turns the seconds of wait into game steps: wait 0.5 is 30 steps.
constexpr double kStepsPerSecond = 60.0;

// Coordinates and sizes in dumps: four decimals are plenty for points and keep dumps stable.

// JSON text of a dump. Texts from the store, the content files or log lines may hold bytes
// that are not UTF-8; they are written as U+FFFD rather than stopping the run.
template <class Json>
std::string dumpText(const Json& j, int indent = -1) {
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The ordered type keeps the keys in the order set here. args has the other JSON type and crosses
// over as text, which also replaces its bad bytes.
ordered_json eventJson(const Event& e) {
    ordered_json j;
    j["frame"] = e.frame;
    j["type"] = e.type;
    j["name"] = e.name;
    j["args"] = ordered_json::parse(dumpText(e.args));
    return j;
}

// Makes missing parent folders first. Their error is not looked at, because the open that follows
// fails without them.
bool writeText(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text << '\n';
    return static_cast<bool>(out);
}

// Where the recording seams hand their calls: (type, name, args).
using EmitFn = std::function<void(const std::string&, const std::string&, json)>;

} // namespace

// Written out and read back, so the caller gets a plain json whose texts are valid UTF-8.
json Event::toJson() const { return json::parse(dumpText(eventJson(*this))); }

// Makes a "log" event of each line it is given: the text becomes the name, the tag the only
// argument.
class EventLogSink : public eng::LogSink {
public:
    explicit EventLogSink(EmitFn emit) : emit_(std::move(emit)) {}
    void write(const eng::LogLine& line) override { emit_("log", line.text, json::array({line.tag})); }

private:
    EmitFn emit_;
};

// The whole state of one session. The observers that setUp() installs capture this object's
// address, so it must not move, and tearDown() has to take them out before it is destroyed.
struct QaSession::Impl {
    QaOptions options;
    // The outcome of setUp() alone. A failed script sets error but leaves this true, so another
    // run() is still possible.
    bool ok = true;
    bool storeUnavailable = false;
    std::string error;
    std::string dataDir;
    // True only for the temporary folder setUp() made. tearDown() deletes that one and leaves a
    // folder given in the options alone.
    bool ownsDataDir = false;
    std::vector<Event> events;
    std::ofstream eventsOut;
    std::unique_ptr<eng::SdlOffscreenSurface> surface;
    std::unique_ptr<RecordingHostBridge> bridge;
    std::shared_ptr<eng::RecordingWebViewBackend::Journal> webJournal;
    std::shared_ptr<eng::LogSink> logSink;
    std::unique_ptr<host::HostAppDelegate> app;
    // Set by the first launch and not cleared again: a session starts the game at most once.
    bool launched = false;
    eng::FixedCalendar* calendar = nullptr;   // owned by eng::Calendar while the session lives

    void emit(const std::string& type, const std::string& name, json args);
    EmitFn emitter() {
        return [this](const std::string& type, const std::string& name, json args) { emit(type, name, std::move(args)); };
    }
    bool setUp();
    void tearDown();
    bool launchWith(const host::SceneFactory& first);
    void step(int n);
    std::string execute(const QaCommand& cmd);
    void tapAt(const eng::Vec2& p);
    ordered_json treeJson() const;
    ordered_json storeJson() const;
};

void QaSession::Impl::emit(const std::string& type, const std::string& name, json args) {
    Event e;
    e.frame = eng::Director::getInstance().getTotalFrames();
    e.type = type;
    e.name = name;
    e.args = std::move(args);
    if (eventsOut.is_open()) {
        eventsOut << dumpText(eventJson(e)) << '\n';
        // Flushed for each event, so that the file reaches up to the last event even if the game
        // crashes.
        eventsOut.flush();
    }
    // Moved last, because the line for the file is made from e.
    events.push_back(std::move(e));
}

// The order counts: the event log opens before anything can emit, and the store opens before the
// game's own parts are made. The first failure ends the set-up with the rest not installed;
// tearDown() still runs then and has to cope with what is missing.
bool QaSession::Impl::setUp() {
    // Records the reason and returns false, so that a failing step is a single return.
    auto fail = [this](const std::string& why) {
        ok = false;
        error = why;
        return false;
    };
    if (!options.eventsFile.empty()) {
        eventsOut.open(options.eventsFile, std::ios::binary | std::ios::trunc);
        if (!eventsOut) return fail("cannot write the event log " + options.eventsFile);
    }
    std::error_code ec;
    if (options.resourceDir.empty() || !fs::is_directory(options.resourceDir, ec))
        return fail("no resource folder at '" + options.resourceDir + "'");

    dataDir = options.dataDir;
    if (dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path(ec) / "yomineko-qa-XXXXXX").string();
        // mkdtemp makes the folder and writes its real name over the six X in place, which is why
        // pattern is a writable string.
        if (!mkdtemp(pattern.data())) return fail("cannot make a temporary data folder");
        dataDir = pattern;
        ownsDataDir = true;
    } else {
        fs::create_directories(dataDir, ec);
    }

    surface.reset(eng::SdlOffscreenSurface::create(options.frameWidth, options.frameHeight));
    if (!surface) return fail("cannot make a frame of " + std::to_string(options.frameWidth) + "x" +
                              std::to_string(options.frameHeight) + " pixels");

    applyAppIdentity();
    // The same seed gives the same sequence of random numbers, so a script can be repeated.
    eng::Random::install(std::make_unique<eng::SeededRandom>(options.seed));
    auto fixedCalendar = std::make_unique<eng::FixedCalendar>(options.day);
    // Taken before the ownership moves to eng::Calendar; the commands date and days change the day
    // through this pointer.
    calendar = fixedCalendar.get();
    eng::Calendar::install(std::move(fixedCalendar));
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setResourceRoot(options.resourceDir);
    files.setSearchPaths({});
    eng::Device::setLanguageCode(options.language);
    InfoPage::setBaseUrl(options.infoBaseUrl);
    eng::TextInput::install(std::make_unique<eng::RecordingTextInputBackend>(
        [this](const std::string& what) { emit("text", what, json::array()); }));
    // The store's own lines name the (temporary) folder; they stay out of the event log.
    // Nothing runs on a store that is not open: the game would play with every write lost.
    if (!eng::UserStore::getInstance().open(dataDir)) {
        storeUnavailable = true;
        std::string text = host::storeProblemText(eng::UserStore::getInstance());
        // The text may span several lines; error is kept to one.
        std::replace(text.begin(), text.end(), '\n', ' ');
        return fail(text);
    }

    auto audio = std::make_unique<eng::RecordingAudioEngine>();
    // Sorts the calls into two event types. Starting an effect gives "sound" with the file as name
    // and loop, pitch, pan and value as arguments; the two ways of stopping effects are "sound"
    // too. Kinds not named here end in the last branch as "music" under their own name.
    audio->setObserver([this](const eng::RecordingAudioEngine::Call& c) {
        if (c.kind == "effect")
            emit("sound", c.file, json::array({c.loop, tidy(c.pitch), tidy(c.pan), tidy(c.value)}));
        else if (c.kind == "stopEffect" || c.kind == "stopAllEffects")
            emit("sound", c.kind, json::array());
        else if (c.kind == "music")
            emit("music", c.file, json::array({c.loop}));
        else if (c.kind == "musicVolume")
            emit("music", "volume", json::array({tidy(c.value)}));
        else
            emit("music", c.kind, json::array());
    });
    eng::AudioEngine::install(std::move(audio));

    // Host calls: flags become JSON booleans, texts stay texts. The identity is fixed so runs
    // repeat exactly.
    bridge = std::make_unique<RecordingHostBridge>();
    bridge->setAppVersion(YK_APP_VERSION);
    bridge->setObserver([this](const RecordingHostBridge::Call& c) {
        json args = json::array();
        // These three calls carry a flag as text: "true" becomes JSON true, anything else false.
        const bool flag = c.name == "showAd" || c.name == "showCenterAd" || c.name == "showInterAd";
        for (const std::string& a : c.args) {
            if (flag) args.push_back(a == "true");
            else args.push_back(a);
        }
        emit("host", c.name, std::move(args));
    });
    // HostBridge gets a plain pointer while bridge keeps the object, so tearDown() installs null
    // before it resets bridge.
    HostBridge::install(bridge.get());

    // Web view calls; loads stay pending (a page still loading) unless a test reports them.
    webJournal = std::make_shared<eng::RecordingWebViewBackend::Journal>();
    webJournal->setObserver([this](const eng::RecordingWebViewBackend::Call& c) {
        if (c.kind == "load")
            emit("web", c.kind, json::array({c.url}));
        else if (c.kind == "layout")
            emit("web", c.kind,
                 json::array({tidy(c.frame.origin.x), tidy(c.frame.origin.y), tidy(c.frame.size.width),
                              tidy(c.frame.size.height)}));
        else
            emit("web", c.kind, json::array());
    });
    eng::EmbeddedWebView::setBackendFactory(eng::RecordingWebViewBackend::factory(webJournal));

    eng::Director& director = eng::Director::getInstance();
    // The surface is lent as a plain pointer; it has to live until the Director has been reset.
    director.setRenderSurface(surface.get());
    eng::View* view = eng::View::create(kViewName);
    view->setFrameSize(static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight));
    director.setView(view);
    director.setSceneObserver([this](eng::Scene* scene) { emit("scene", host::sceneName(scene), json::array()); });

    // From here on log lines become events; what the steps above logged is not among them.
    logSink = std::make_shared<EventLogSink>(emitter());
    eng::Log::addSink(logSink);
    app = std::make_unique<host::HostAppDelegate>();
    app->initGLContextAttrs();
    return true;
}

// Also runs after a setUp() that stopped halfway, so members may still be null. The Director goes
// first, while the recorders, the store and the surface are all there, since scenes may still use
// them as they end.
void QaSession::Impl::tearDown() {
    eng::Director& director = eng::Director::getInstance();
    // Taken off before the reset, so that taking the scenes down adds no "scene" events.
    director.setSceneObserver(nullptr);
    director.setStepObserver(nullptr);
    eng::Director::reset();
    // Removed only after the reset: lines logged while the scenes end are still recorded.
    if (logSink) eng::Log::removeSink(logSink);
    logSink.reset();
    app.reset();
    eng::EmbeddedWebView::setBackendFactory(nullptr);
    HostBridge::install(nullptr);
    bridge.reset();
    webJournal.reset();
    eng::AudioEngine::install(nullptr);
    eng::Random::install(nullptr);
    eng::TextInput::end();
    eng::TextInput::install(nullptr);
    eng::Calendar::install(nullptr);
    // The object belonged to eng::Calendar, so the pointer must not be used after the install
    // above.
    calendar = nullptr;
    eng::UserStore::getInstance().close();
    eng::FileUtils::getInstance().setSearchPaths({});
    InfoPage::setBaseUrl("");
    surface.reset();
    // Comes last, when the store in this folder has been closed.
    if (ownsDataDir) {
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }
}

// The one way into the game, for scripts and for the public methods alike. Returns false after a
// failed setUp() or when the game already runs. An empty factory means that no particular scene
// was asked for.
bool QaSession::Impl::launchWith(const host::SceneFactory& first) {
    if (launched || !ok) return false;
    launched = true;
    app->setFirstScene(first);
    app->applicationDidFinishLaunching();
    return true;
}

void QaSession::Impl::step(int n) {
    eng::Director& director = eng::Director::getInstance();
    for (int i = 0; i < n; ++i) director.step();
}

// Press and release fall in the same frame; the step after them lets the game react before the
// next command looks at it.
void QaSession::Impl::tapAt(const eng::Vec2& p) {
    eng::TouchDispatcher* touches = eng::Director::getInstance().getTouchDispatcher();
    touches->touchBegan(kTouchId, p);
    touches->touchEnded(kTouchId, p);
    step(1);
}

// Returns an empty text when the command worked, else the reason, to which run() adds the line and
// the source. The commands above the automatic launch can prepare the store and the date while the
// game is not running yet; those below it start the game when needed.
std::string QaSession::Impl::execute(const QaCommand& cmd) {
    const std::string& name = cmd.name;
    const auto& a = cmd.args;
    // The result of the parse is not looked at: check() accepted the same text before the command
    // got here. The same holds for numArg and for the number of arguments.
    auto intArg = [&](size_t i) {
        int v = 0;
        parseInt32(a[i], v);
        return v;
    };
    auto numArg = [&](size_t i) {
        double v = 0;
        parseNumber(a[i], v);
        return v;
    };
    auto point = [&] { return eng::Vec2(static_cast<float>(numArg(0)), static_cast<float>(numArg(1))); };

    if (name == "set") {
        // Placed before a launch, this fills the store that the game then starts with.
        eng::UserStore::getInstance().setIntegerForKey(a[0], intArg(1));
        return {};
    }
    if (name == "expect-key") {
        int32_t have = eng::UserStore::getInstance().getIntegerForKey(a[0]);
        if (have != intArg(1)) return "expected " + a[0] + " = " + a[1] + ", the store holds " + std::to_string(have);
        return {};
    }
    if (name == "store") {
        if (!writeText(a[0], dumpText(storeJson(), 2))) return "cannot write " + a[0];
        return {};
    }
    if (name == "date" || name == "days") {
        int day = 0;
        if (name == "date") {
            eng::Calendar::parseDate(a[0], day);
        } else {
            // The same dates `date` takes: from 1970-01-01 to 9999-12-31.
            const int64_t moved = int64_t{eng::Calendar::today()} + intArg(0);
            // The sum is made in 64 bits, so days 2147483647 is caught here instead of overflowing
            // an int. On day 0, days -1 gives -1 and is refused.
            if (moved < 0 || moved > eng::Calendar::dayNumber(9999, 12, 31))
                return "days " + a[0] + ": today would leave the years 1970 to 9999";
            day = static_cast<int>(moved);
        }
        if (calendar) calendar->setDay(day);
        return {};
    }
    if (name == "launch") {
        // Also refused when an earlier command such as tap started the game by itself; launch and
        // start have to come before those.
        if (launched) return "the game is already running";
        launchWith({});
        return {};
    }
    if (name == "start") {
        if (launched) return "the game is already running";
        host::SceneFactory factory = host::sceneFactoryByName(a[0]);
        if (!factory) return "unknown scene '" + a[0] + "' (main, menu or quiz)";
        launchWith(factory);
        return {};
    }

    // Everything below needs the game: the first of them launches it.
    if (!launched) launchWith({});
    eng::TouchDispatcher* touches = eng::Director::getInstance().getTouchDispatcher();

    if (name == "frames") {
        step(intArg(0));
    } else if (name == "wait") {
        // Rounded to the nearest step: 0.01 s is 0.6 and gives one step, 0.008 s is 0.48 and gives
        // none.
        step(static_cast<int>(std::lround(numArg(0) * kStepsPerSecond)));
    } else if (name == "tap") {
        tapAt(point());
    } else if (name == "down") {
        // down, move and up do not step the game, unlike tap. A script that wants time to pass
        // between them puts frames or wait there.
        touches->touchBegan(kTouchId, point());
    } else if (name == "move") {
        touches->touchMoved(kTouchId, point());
    } else if (name == "up") {
        touches->touchEnded(kTouchId, point());
    } else if (name == "back") {
        touches->backPressed();
        step(1);
    } else if (name == "tap-text" || name == "tap-picture") {
        const std::string& wanted = a[0];
        bool byText = name == "tap-text";
        eng::MenuItem* item = host::topmostShownItem(byText ? host::ItemBy::Text : host::ItemBy::Picture, wanted);
        if (!item) return std::string("no visible menu item ") + (byText ? "with the text '" : "with the picture '") +
                          wanted + "'";
        const eng::Size& size = item->getContentSize();
        // The middle of the item in its own coordinates, (50, 20) for a size of 100 x 40, turned
        // into a world point. The item is not called directly: the tap goes through the touch
        // dispatcher like one given by coordinates.
        tapAt(item->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f)));
    } else if (name == "type") {
        // The three type commands need an open text entry and fail without one, so a script
        // notices when the entry did not appear.
        if (!eng::TextInput::isActive()) return "no text entry is open";
        eng::TextInput::deliverText(a[0]);
        step(1);
    } else if (name == "type-erase") {
        if (!eng::TextInput::isActive()) return "no text entry is open";
        eng::TextInput::deliverBackspace();
        step(1);
    } else if (name == "type-done") {
        if (!eng::TextInput::isActive()) return "no text entry is open";
        eng::TextInput::deliverDone();
        step(1);
    } else if (name == "background") {
        app->applicationDidEnterBackground();
    } else if (name == "foreground") {
        app->applicationWillEnterForeground();
    } else if (name == "screenshot") {
        std::error_code ec;
        fs::path p(a[0]);
        if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
        // Drawn right before saving, so that the picture shows what the earlier commands changed.
        eng::Director::getInstance().drawFrame();
        if (!surface->savePNG(a[0])) return "cannot write " + a[0];
    } else if (name == "tree") {
        if (!writeText(a[0], dumpText(treeJson(), 2))) return "cannot write " + a[0];
    } else {
        // Reached only by a name that the grammar table knows but that has no branch here.
        return "unknown command '" + name + "'";
    }
    return {};
}

ordered_json QaSession::Impl::treeJson() const { return host::runningSceneJson(); }

ordered_json QaSession::Impl::storeJson() const { return host::storeJson(); }

// A failed setUp() does not throw. The caller has to ask ok() and finds the reason in error().
QaSession::QaSession(const QaOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->setUp();
}

QaSession::~QaSession() { impl_->tearDown(); }

bool QaSession::ok() const { return impl_->ok; }

bool QaSession::storeUnavailable() const { return impl_->storeUnavailable; }

bool QaSession::launch() { return impl_->launchWith({}); }

bool QaSession::startScene(const std::function<eng::Scene*()>& factory) { return impl_->launchWith(factory); }

// The whole script is parsed before its first command runs, so a mistake in its last line leaves
// the game untouched. A command that fails at run time ends the script, but the effects of those
// before it stay. The game's state carries over to the next run().
bool QaSession::run(const std::string& script) {
    if (!impl_->ok) return false;
    std::vector<QaCommand> commands;
    if (!parseScript(script, commands, impl_->error)) return false;
    for (const QaCommand& cmd : commands) {
        std::string problem = impl_->execute(cmd);
        if (!problem.empty()) {
            impl_->error = "line " + std::to_string(cmd.line) + ": " + cmd.source + ": " + problem;
            return false;
        }
    }
    // Drops the message of an earlier run() that failed.
    impl_->error.clear();
    return true;
}

const std::string& QaSession::error() const { return impl_->error; }

const std::vector<Event>& QaSession::events() const { return impl_->events; }

// An empty name matches every event of the type. The events are copied, so the result stays valid
// while the session records more.
std::vector<Event> QaSession::eventsOf(const std::string& type, const std::string& name) const {
    std::vector<Event> out;
    for (const Event& e : impl_->events)
        if (e.type == type && (name.empty() || e.name == name)) out.push_back(e);
    return out;
}

// The way through text turns the ordered type into the plain one and replaces bytes that are not
// UTF-8.
json QaSession::tree() const { return json::parse(dumpText(impl_->treeJson())); }

json QaSession::store() const { return json::parse(dumpText(impl_->storeJson())); }

// Reads the store as it is now and does not start the game.
int32_t QaSession::key(const std::string& name) const {
    return eng::UserStore::getInstance().getIntegerForKey(name);
}

// Starts the game when needed, like the script's screenshot command, but does not make the parent
// folders of path itself.
bool QaSession::screenshot(const std::string& path) {
    if (!impl_->ok) return false;
    if (!impl_->launched) impl_->launchWith({});
    eng::Director::getInstance().drawFrame();
    return impl_->surface->savePNG(path);
}

eng::Scene* QaSession::runningScene() const { return eng::Director::getInstance().getRunningScene(); }

// The same counter that stamps the events, so it can be compared with Event::frame.
unsigned long QaSession::frame() const { return eng::Director::getInstance().getTotalFrames(); }

} // namespace yomineko::qa
