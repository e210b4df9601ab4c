/*
 * Gathers the asset names of a scene's nodes into a queue per scene, loads them in small budgeted
 * steps and keeps references to the results until the scene is forgotten. start() fills a queue,
 * step() or finish() advances through it by way of load(), and upload() follows with an index of
 * its own over the pictures load() collected. Beside this, noteLoad() gathers the reads of a
 * frame, and endFrame() reports them as late or drops them, depending on sceneChanging() and the
 * fade.
 */
#include "engine/core/ScenePreloader.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AssetList.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace eng {

namespace {

constexpr size_t kMaxNotedPerFrame = 64;

// Depth first, a node before its children, so names reach the list in tree order.
void collect(const Node* node, AssetList& list) {
    node->listAssets(list);
    for (const Node* child : node->getChildren()) collect(child, list);
}

} // namespace

ScenePreloader::ScenePreloader() = default;
ScenePreloader::~ScenePreloader() = default;

void ScenePreloader::start(Scene* scene) {
    if (!scene) return;
    AssetList list;
    collect(scene, list);
    // A scene handed over again reuses its queue: the names start over, while held, pictures and
    // uploaded stay, so what is already loaded keeps its references.
    Queue& q = queues_[scene];
    q.items.clear();
    q.next = 0;
    for (const std::string& n : list.getSpriteSheets()) q.items.push_back({Kind::SpriteSheet, n});
    for (const std::string& n : list.getPictures()) q.items.push_back({Kind::Picture, n});
    for (const std::string& n : list.getParticles()) q.items.push_back({Kind::Particles, n});
    for (const std::string& n : list.getEffects()) q.items.push_back({Kind::Effect, n});
}

int ScenePreloader::load(Queue& q, const Item& item) {
    // Quietly: a name that is missing or damaged is reported by the real request, as always.
    // What a listed name reads on its way (a sheet's picture) is no late load either.
    FileUtils& files = FileUtils::getInstance();
    // Clears the flag on every way out of load(); while it is set, noteLoad() ignores reads.
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loading_);
    switch (item.kind) {
    case Kind::Picture:
        // A null result is skipped but still costs its share, so a missing name cannot stall the
        // queue.
        if (Texture* t = TextureCache::getInstance().preloadImage(item.name)) q.pictures.emplace_back(t);
        return 1;
    case Kind::SpriteSheet:
        if (files.isFileExist(item.name)) {
            SpriteFrameCache& frames = SpriteFrameCache::getInstance();
            frames.addSpriteFramesWithFile(item.name);
            for (SpriteFrame* f : frames.getFramesOfFile(item.name)) {
                q.held.emplace_back(f);
                // Compares with the last picture only, which is enough to add the texture shared
                // by a sheet's consecutive frames once.
                if (f->getTexture() && (q.pictures.empty() || q.pictures.back().get() != f->getTexture()))
                    q.pictures.emplace_back(f->getTexture());
            }
        }
        return 4;
    case Kind::Particles:
        if (Texture* t = ParticleSystem::preloadPicture(item.name)) q.pictures.emplace_back(t);
        return 2;
    case Kind::Effect:
        if (files.isFileExist(item.name)) AudioEngine::getInstance().preloadEffect(item.name);
        return 1;
    }
    return 1;
}

void ScenePreloader::step() {
    int budget = kWorkPerStep;
    for (auto& [scene, q] : queues_) {
        // The last item may overdraw the budget: three pictures leave 1 of 4, and a particle file
        // then takes it to -1.
        while (budget > 0 && q.next < q.items.size()) {
            const Item item = q.items[q.next++];
            budget -= load(q, item);
        }
        if (budget <= 0) return;
    }
}

void ScenePreloader::finish() {
    for (auto& [scene, q] : queues_) {
        while (q.next < q.items.size()) {
            const Item item = q.items[q.next++];
            load(q, item);
        }
    }
}

void ScenePreloader::upload(SDL_Renderer* renderer, int count) {
    if (!renderer) return;
    for (auto& [scene, q] : queues_) {
        // count falls only for copies made here. A picture still decoding holds back those behind
        // it in its own queue, but the next scene's queue still gets its turn.
        while (count > 0 && q.uploaded < q.pictures.size()) {
            Texture* t = q.pictures[q.uploaded].get();
            // Still decoding: wait for a later frame rather than for the decoder. Where
            // nothing decodes in the background, this frame decodes it.
            if (!t->isReady() && PictureDecoder::decodesInBackground()) break;
            ++q.uploaded;
            if (t->hasCopyFor(renderer)) continue;
            t->textureFor(renderer);
            --count;
        }
        if (count <= 0) return;
    }
}

// Drops the references and the names not loaded yet; unless another scene lists them, later reads
// of these names can count as late.
void ScenePreloader::forget(const Scene* scene) { queues_.erase(scene); }

size_t ScenePreloader::getPendingCount() const {
    size_t n = 0;
    // Cannot wrap below zero: next is only advanced after a check against the size.
    for (const auto& [scene, q] : queues_) n += q.items.size() - q.next;
    return n;
}

// Items stay in the queue after loading, so a name remains listed until its scene is forgotten.
bool ScenePreloader::isListed(const std::string& name) const {
    for (const auto& [scene, q] : queues_)
        for (const Item& item : q.items)
            if (item.name == name) return true;
    return false;
}

void ScenePreloader::noteLoad(const char* kind, const std::string& name) {
    // Asked for before its turn in the queue came: early, not late. Loads outside any frame
    // (a tool parsing files without steps) are not kept piling up.
    if (loading_ || isListed(name) || frameLoads_.size() >= kMaxNotedPerFrame) return;
    frameLoads_.push_back(std::string(kind) + " " + name);
}

void ScenePreloader::sceneChanging() { changing_ = true; }

void ScenePreloader::endFrame(bool fading) {
    if (!changing_ && !fading) {
        for (const std::string& load : frameLoads_) {
            logTagged("engine", "%s was read from disk in the middle of a scene: list it ahead (Node::listAssets)",
                      load.c_str());
            late_.push_back(load);
        }
    }
    // Both are reset whatever was decided above, so sceneChanging() excuses a single frame and has
    // to be called again for the next.
    frameLoads_.clear();
    changing_ = false;
}

} // namespace eng
