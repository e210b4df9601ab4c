/*
 * Starts a program with the address as its argument and turns the exit status into a finish or
 * fail report. load spawns the child and schedules poll, which checks it without waiting; report
 * stops the polling and then tells the view. A child that is replaced, or still running when its
 * backend is destroyed, moves to a process-wide list that later loads clear.
 */
#include "engine/webview/desktop/XdgOpenWebViewBackend.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/schedule/Scheduler.h"

extern char** environ;

namespace eng {

namespace {
// Numbers the scheduler names, since polling is unscheduled by name and two backends must not
// share one.
unsigned nextBackendId = 1;

// Children whose view went away before they exited: reaped later so none stays a zombie.
std::vector<pid_t>& orphans() {
    static auto* list = new std::vector<pid_t>();
    return *list;
}

void reapOrphans() {
    auto& list = orphans();
    for (auto it = list.begin(); it != list.end();) {
        int status = 0;
        pid_t r = ::waitpid(*it, &status, WNOHANG);
        // Zero from waitpid means still running, so the entry stays; ECHILD means there is no such
        // child left to wait for, so it goes.
        if (r == *it || (r < 0 && errno == ECHILD))
            it = list.erase(it);
        else
            ++it;
    }
}
} // namespace

XdgOpenWebViewBackend::XdgOpenWebViewBackend()
    : schedulerName_("XdgOpenWebViewBackend#" + std::to_string(nextBackendId++)) {}

XdgOpenWebViewBackend::~XdgOpenWebViewBackend() {
    stopPolling();
    if (child_ > 0) {
        int status = 0;
        if (::waitpid(child_, &status, WNOHANG) == 0) orphans().push_back(child_);
    }
}

void XdgOpenWebViewBackend::load(EmbeddedWebView* view, const std::string& url) {
    reapOrphans();
    if (child_ > 0) {
        // A new page replaces the one still opening; its child is reaped in the background.
        orphans().push_back(child_);
        child_ = -1;
    }
    view_ = view;
    url_ = url;
    spawnFailed_ = false;
    // An address starting with "-" would reach xdg-open as an option.
    if (url.empty() || url.front() == '-') {
        logTagged("engine", "web view: refusing to open address \"%s\"", url.c_str());
        spawnFailed_ = true;
    } else {
        std::vector<char*> argv{const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = -1;
        // posix_spawnp returns the error number itself instead of setting errno, hence
        // strerror(rc) below.
        int rc = ::posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
        if (rc != 0) {
            logTagged("engine", "web view: cannot start %s: %s", program_.c_str(), std::strerror(rc));
            spawnFailed_ = true;
        } else {
            child_ = pid;
        }
    }
    // Results are always reported from a later step, as a real page load would be.
    if (!polling_) {
        polling_ = true;
        Director::getInstance().getScheduler()->scheduleFunction(schedulerName_, [this](float) { poll(); });
    }
}

void XdgOpenWebViewBackend::close(EmbeddedWebView* view) {
    if (view == view_) {
        // Only the reporting ends here. The child runs on, and child_ is kept so that the next
        // load or the destructor can deal with it.
        stopPolling();
        view_ = nullptr;
    }
}

void XdgOpenWebViewBackend::poll() {
    if (spawnFailed_) {
        spawnFailed_ = false;
        report(false);
        return;
    }
    if (child_ <= 0) {
        stopPolling();
        return;
    }
    int status = 0;
    pid_t r = ::waitpid(child_, &status, WNOHANG);
    if (r == 0) return; // still running
    // Cleared before reporting: the process is already reaped, and a callback that loads again
    // sets a new child_.
    child_ = -1;
    // A failed wait, death by a signal and a non-zero exit code all count as failure.
    bool ok = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) logTagged("engine", "web view: %s could not open %s", program_.c_str(), url_.c_str());
    report(ok);
}

void XdgOpenWebViewBackend::report(bool ok) {
    stopPolling();
    EmbeddedWebView* view = view_;
    // Copied because the callback may load again, which overwrites url_, or remove the view and
    // this backend with it; no member is touched after the call.
    std::string url = url_;
    if (!view) return;
    if (ok)
        view->didFinishLoading(url);
    else
        view->didFailLoading(url);
}

void XdgOpenWebViewBackend::stopPolling() {
    if (!polling_) return;
    polling_ = false;
    Director::getInstance().getScheduler()->unscheduleFunction(schedulerName_);
}

} // namespace eng
