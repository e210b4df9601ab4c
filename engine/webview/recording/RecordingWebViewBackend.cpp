/*
 * Writes each load, layout and close into a shared journal instead of showing a page. Loads also
 * join a pending list, and finishNext or finishAll later reports them to their views. That list
 * holds plain view pointers, so closing a view or destroying its backend must take its entries
 * out.
 */
#include "engine/webview/recording/RecordingWebViewBackend.h"

#include <algorithm>

#include "engine/base/RefPtr.h"

namespace eng {

void RecordingWebViewBackend::Journal::record(Call c) {
    calls_.push_back(std::move(c));
    // The call is stored first, so an observer that reads calls() finds it last.
    if (observer_) observer_(calls_.back());
}

void RecordingWebViewBackend::Journal::forget(const EmbeddedWebView* view) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.view == view; }),
                   pending_.end());
}

bool RecordingWebViewBackend::Journal::finishNext(bool ok) {
    if (pending_.empty()) return false;
    Pending p = pending_.front();
    // Removed before the callback, which may change pending_ itself by loading again or closing a
    // view.
    pending_.erase(pending_.begin());
    RefPtr<EmbeddedWebView> keep(p.view); // the callback may remove the view
    if (ok)
        p.view->didFinishLoading(p.url);
    else
        p.view->didFailLoading(p.url);
    return true;
}

void RecordingWebViewBackend::Journal::finishAll(bool ok) {
    // Only the loads pending now: a callback that loads again waits for the next call.
    size_t n = pending_.size();
    // finishNext returns false, ending the loop early, if callbacks have closed views and emptied
    // the list.
    for (size_t i = 0; i < n && finishNext(ok); ++i) {
    }
}

RecordingWebViewBackend::RecordingWebViewBackend(std::shared_ptr<Journal> journal)
    : journal_(journal ? std::move(journal) : std::make_shared<Journal>()) {}

RecordingWebViewBackend::~RecordingWebViewBackend() {
    if (view_) journal_->forget(view_);
}

std::function<std::unique_ptr<WebViewBackend>()> RecordingWebViewBackend::factory(std::shared_ptr<Journal> journal) {
    return [journal]() -> std::unique_ptr<WebViewBackend> { return std::make_unique<RecordingWebViewBackend>(journal); };
}

void RecordingWebViewBackend::load(EmbeddedWebView* view, const std::string& url) {
    view_ = view;
    Call c;
    c.kind = "load";
    c.url = url;
    c.view = view;
    journal_->record(std::move(c));
    journal_->pending_.push_back({view, url});
}

void RecordingWebViewBackend::layout(EmbeddedWebView* view, const Rect& frame) {
    view_ = view;
    Call c;
    c.kind = "layout";
    c.frame = frame;
    c.view = view;
    journal_->record(std::move(c));
}

void RecordingWebViewBackend::close(EmbeddedWebView* view) {
    Call c;
    c.kind = "close";
    c.view = view;
    journal_->record(std::move(c));
    // A load still pending at close is dropped and never reported.
    journal_->forget(view);
}

} // namespace eng
