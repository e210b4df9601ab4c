#pragma once

#include <string>
#include <sys/types.h>

#include "engine/webview/EmbeddedWebView.h"

namespace eng {

// Shows the address in the user's browser: spawns "xdg-open <url>" (found on PATH, argument
// vector, no shell) and reports finish or fail from its exit status. The child is polled
// once per director step on the main thread, so callbacks arrive there, never on a thread.
class XdgOpenWebViewBackend : public WebViewBackend {
public:
    XdgOpenWebViewBackend();
    ~XdgOpenWebViewBackend() override;
    XdgOpenWebViewBackend(const XdgOpenWebViewBackend&) = delete;
    XdgOpenWebViewBackend& operator=(const XdgOpenWebViewBackend&) = delete;

    void load(EmbeddedWebView* view, const std::string& url) override;
    void close(EmbeddedWebView* view) override;
    // The page opens in the user's browser; the game's window says so where it would be.
    std::string standInCaption() const override { return "Opened in your web browser"; }

    // Checks the child without blocking; reports when it has exited. Run by the scheduler.
    void poll();
    // The program spawned (default "xdg-open"); tests name a fake one.
    void setProgram(std::string program) { program_ = std::move(program); }

private:
    void report(bool ok);
    void stopPolling();

    std::string program_ = "xdg-open";
    std::string schedulerName_;
    EmbeddedWebView* view_ = nullptr; // not owned: the view owns this backend
    std::string url_;
    pid_t child_ = -1;
    bool spawnFailed_ = false;
    bool polling_ = false;
};

} // namespace eng
