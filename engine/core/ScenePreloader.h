#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"

struct SDL_Renderer;

namespace eng {

class Ref;
class Scene;
class Texture;

// Loads what a new scene listed ahead (Node::listAssets of every node in it) a few names a
// step, from the frame it is handed to the director through its fade-in: pictures start
// decoding in the background, sprite sheets are read, particle files' pictures loaded and
// sound effects handed to the audio engine. What it loaded is held while the scene is on
// stage, so releasing unused pictures when a scene is replaced never takes them.
//
// It also watches for loads nobody listed: a picture, sheet or particle file read from disk
// in a frame where no scene is being built, swapped or faded in is a late load, one log line
// each, so that the scene's list can be mended before a child notices the hitch.
class ScenePreloader {
public:
    // Names handed on per step (a sheet counts as four, a particle file as two).
    static constexpr int kWorkPerStep = 4;

    ScenePreloader();
    ~ScenePreloader();
    ScenePreloader(const ScenePreloader&) = delete;
    ScenePreloader& operator=(const ScenePreloader&) = delete;

    // Asks every node of the built scene for its list and queues it (again from the start
    // when the scene was handed before).
    void start(Scene* scene);
    // Loads the next names of the queues; once per director step.
    void step();
    // Loads every name still queued at once (the first scene, before the first frame; tests).
    void finish();
    // Hands up to `count` decoded pictures to the renderer that have no copy there yet, so
    // the frame that first shows one does not upload it; after a drawn frame.
    void upload(SDL_Renderer* renderer, int count);
    // Lets go of what was loaded for a scene that leaves the stage.
    void forget(const Scene* scene);
    // Names queued and not loaded yet, over every scene.
    size_t getPendingCount() const;

    // Something read a file because it was asked for right now: kind "picture", "sprite
    // sheet" or "particles", with the name asked for.
    void noteLoad(const char* kind, const std::string& name);
    // This frame builds, swaps or starts a scene: what it reads is expected.
    void sceneChanging();
    // The end of a director step, which ends a frame; fading: a fade runs.
    void endFrame(bool fading);
    // Late loads so far, "picture cat.png" each (tests, the QA driver).
    const std::vector<std::string>& getLateLoads() const { return late_; }

private:
    enum class Kind { Picture, SpriteSheet, Particles, Effect };
    struct Item {
        Kind kind;
        std::string name;
    };
    struct Queue {
        std::vector<Item> items;
        size_t next = 0;
        std::vector<RefPtr<Ref>> held;       // sheets' frames
        std::vector<RefPtr<Texture>> pictures; // pictures, particles' and sheets' pictures
        size_t uploaded = 0;                  // pictures before this one are on the renderer
    };
    // Loads one item; returns its share of a step's work.
    int load(Queue& queue, const Item& item);
    bool isListed(const std::string& name) const;

    std::map<const Scene*, Queue> queues_;
    std::vector<std::string> frameLoads_;
    bool changing_ = false;
    bool loading_ = false; // inside load()
    std::vector<std::string> late_;
};

} // namespace eng
