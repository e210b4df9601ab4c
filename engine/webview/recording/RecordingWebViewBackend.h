#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/webview/EmbeddedWebView.h"

namespace eng {

// Shows nothing; keeps every call. Each view gets its own backend, and all backends made by
// one factory share a Journal, through which tests and the QA driver read the calls and
// make pending loads finish or fail (on the main thread, when they choose).
class RecordingWebViewBackend : public WebViewBackend {
public:
    struct Call {
        std::string kind;            // "load", "layout", "close"
        std::string url;             // for "load"
        Rect frame;                  // for "layout" (world design points)
        const EmbeddedWebView* view = nullptr;
    };

    class Journal {
    public:
        const std::vector<Call>& calls() const { return calls_; }
        void clear() { calls_.clear(); }
        // Loads not yet reported, oldest first.
        size_t pendingCount() const { return pending_.size(); }
        // Reports every pending load as finished (ok) or failed, oldest first.
        void finishAll(bool ok = true);
        // Reports the oldest pending load; false when none is pending.
        bool finishNext(bool ok = true);
        // Every call as it is recorded (QA event log).
        void setObserver(std::function<void(const Call&)> observer) { observer_ = std::move(observer); }

    private:
        friend class RecordingWebViewBackend;
        struct Pending {
            EmbeddedWebView* view;
            std::string url;
        };
        void record(Call c);
        void forget(const EmbeddedWebView* view);
        std::vector<Call> calls_;
        std::vector<Pending> pending_;
        std::function<void(const Call&)> observer_;
    };

    explicit RecordingWebViewBackend(std::shared_ptr<Journal> journal);
    ~RecordingWebViewBackend() override;
    RecordingWebViewBackend(const RecordingWebViewBackend&) = delete;
    RecordingWebViewBackend& operator=(const RecordingWebViewBackend&) = delete;

    // A factory for EmbeddedWebView::setBackendFactory whose backends all write to journal.
    static std::function<std::unique_ptr<WebViewBackend>()> factory(std::shared_ptr<Journal> journal);

    void load(EmbeddedWebView* view, const std::string& url) override;
    void layout(EmbeddedWebView* view, const Rect& frame) override;
    void close(EmbeddedWebView* view) override;
    // Screenshots show where the page would be.
    std::string standInCaption() const override { return "Web page (recorded, not loaded)"; }

private:
    std::shared_ptr<Journal> journal_;
    const EmbeddedWebView* view_ = nullptr;
};

} // namespace eng
