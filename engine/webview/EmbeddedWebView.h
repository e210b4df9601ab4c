#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace eng {

class EmbeddedWebView;

// What shows the page: the desktop opens the user's browser, tests record the calls.
class WebViewBackend {
public:
    virtual ~WebViewBackend() = default;
    // Loads url for view; reports back through view->didFinishLoading / didFailLoading.
    virtual void load(EmbeddedWebView* view, const std::string& url) = 0;
    // Frame of the view changed (design points, world space).
    virtual void layout(EmbeddedWebView*, const Rect&) {}
    virtual void close(EmbeddedWebView*) {}
    // A backend whose page is not drawn inside the game's window (the desktop's browser, the
    // QA recorder) names what stands there instead; the view then shows a plain panel with
    // this caption and the address, so the page's place and size can be seen. "" = nothing.
    virtual std::string standInCaption() const { return {}; }
};

// The platform's web view as a node: anchor, content size and position place it; the page
// itself is drawn by the backend, not by the engine's renderer.
class EmbeddedWebView : public Node {
public:
    using Callback = std::function<void(EmbeddedWebView*, const std::string& url)>;
    using ShouldStart = std::function<bool(EmbeddedWebView*, const std::string& url)>;

    static EmbeddedWebView* create();
    // The host installs the backend once at start-up; without one, loads fail (logged).
    static void setBackendFactory(std::function<std::unique_ptr<WebViewBackend>()> factory);

    // Asks should-start first; loads only when it returns true (or is unset).
    void loadURL(const std::string& url);
    const std::string& getURL() const { return url_; }
    void setOnShouldStartLoading(ShouldStart cb) { shouldStart_ = std::move(cb); }
    void setOnDidFinishLoading(Callback cb) { didFinish_ = std::move(cb); }
    void setOnDidFailLoading(Callback cb) { didFail_ = std::move(cb); }

    // Called by backends on the main thread.
    void didFinishLoading(const std::string& url);
    void didFailLoading(const std::string& url);

    // The backend made for this view (null without a factory); owned by the view.
    WebViewBackend* getBackend() const { return backend_.get(); }
    // Where the view stands: its content box in world design points.
    Rect worldFrame() const;

    // Entering the tree tells the backend where the view stands (a load may come first).
    void onEnter() override;
    void onExit() override;
    void setContentSize(const Size& size) override;
    const char* getTypeName() const override { return "EmbeddedWebView"; }

protected:
    EmbeddedWebView() = default;
    ~EmbeddedWebView() override;
    bool init() override;

private:
    void showStandIn(const std::string& text);

    std::unique_ptr<WebViewBackend> backend_;
    Node* standIn_ = nullptr; // child panel, when the backend asks for one
    std::string url_;
    ShouldStart shouldStart_;
    Callback didFinish_, didFail_;
};

} // namespace eng
