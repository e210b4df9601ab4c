#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace eng {

class ActionManager;
class Renderer;
class RenderSurface;
class ScenePreloader;
class Scene;
class Scheduler;
class TouchDispatcher;
class View;

// Runs one scene at a time and advances the world in fixed steps of the animation interval.
// Hosts call step() as often as real time demands (desktop) or as fast as they like
// (headless, tests); drawing is separate (drawFrame) and advances nothing.
class Director {
public:
    static Director& getInstance();
    // Tears the running scene down and resets to a fresh state (tests, host shutdown).
    static void reset();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- scenes ---
    // First scene, at once.
    void runWithScene(Scene* scene);
    // At the start of the next step; the old scene exits and is released. A SceneTransition
    // (FadeTransition) passed here plays first. Replacing during a transition cuts it short
    // in favour of the new scene. While a change is pending, touches are dropped and a second change is refused
    // with a log line (the first one asked for wins). What the new scene lists ahead
    // (Node::listAssets) starts loading at once; once the old scene is gone, pictures and
    // sheets that only the caches hold and that were not asked for since this call go.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;
    // True while a SceneTransition runs.
    bool isInTransition() const;

    // --- view ---
    void setView(View* view);
    View* getView() const;
    // Design size in points (the view's design resolution; 320 x 480 until a view is set).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels of a picture per point; values not finite and > 0 are refused.
    void setContentScaleFactor(float s);
    float getContentScaleFactor() const;

    // --- time ---
    // Seconds per step; values not finite and > 0 are refused.
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const;
    // A stopped loop advances nothing in step() until started again.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;
    // One fixed step: pending scene change, scheduler (with actions), then the autorelease pool.
    void step();
    // Steps done since start-up.
    unsigned long getTotalFrames() const;

    // The frame statistics overlay (bottom-left of the visible area) drawn by drawFrame.
    // Off by default; hosts for people (desktop --stats) turn it on, the QA driver never does.
    void setDisplayStats(bool on);
    bool isDisplayStats() const;
    // The host's measured real time of one pass of its loop (steps and a drawn frame), in
    // seconds, once per pass. Only the stats overlay reads it: the world keeps the fixed step.
    void setMeasuredFrameTime(float seconds);
    // The overlay's current text (empty while stats are off or before the first drawn frame)
    // and how often it was rasterised; for tests.
    std::string getStatsText() const;
    unsigned getStatsRasterCount() const;

    // --- drawing ---
    // The surface the renderer draws into (owned by the host). Null: drawFrame does nothing.
    void setRenderSurface(RenderSurface* surface);
    RenderSurface* getRenderSurface() const;
    // Draws the running scene (and the stats overlay) into the surface and presents it
    // (RenderSurface::present): hosts must not present again. Advances nothing.
    void drawFrame();
    // Something on screen changed (a node's look, the tree, the scene, the view, a touch):
    // the next frame must be drawn. Nodes and the engine call it; hosts call it when the
    // window lost its picture (exposed, resized).
    void requestRedraw();
    // True when drawFrame would draw something else than the frame it drew last (always
    // while the stats overlay is on, and before the first frame). Windowed hosts draw and
    // present only then; the world's steps go on either way. drawFrame clears it.
    bool isRedrawNeeded() const;
    Renderer* getRenderer() const;

    // Loads what new scenes list ahead, and notes late loads. Null only while shutting down.
    ScenePreloader* getPreloader() const;
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    TouchDispatcher* getTouchDispatcher() const;

    // Called at the end of every step with the step's number (QA driver's event log).
    void setStepObserver(std::function<void(unsigned long)> observer);
    // Called whenever a new scene becomes the running one (after a fade: when it ends).
    void setSceneObserver(std::function<void(Scene*)> observer);

private:
    Director();
    ~Director();
    static void tearDown(Scene* scene);
    void completeTransition();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
