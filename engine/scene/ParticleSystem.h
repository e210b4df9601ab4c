#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace eng {

class Texture;

// Particles from the common emitter property-list format (gravity and radius modes,
// texture by file name or embedded as base64 gzipped PNG). Anchor (0.5, 0.5); particles
// are emitted at the node's position and move in the parent's space.
class ParticleSystem : public Node {
public:
    // A missing or damaged file is logged and gives an inactive empty system (never null).
    static ParticleSystem* create(const std::string& plist);
    // The same from a property list held in memory; name is used in log lines and to find
    // a texture file beside it. Used by tests and the fuzzers.
    static ParticleSystem* createWithData(const char* data, size_t size, const std::string& name);

    // Loads the picture a particle file uses (quietly: a missing or damaged file gives null
    // and is reported when a system is made from it). For loading ahead.
    static Texture* preloadPicture(const std::string& plist);

    // Starts emitting again from zero.
    void resetSystem();
    void stopSystem();
    bool isActive() const;
    // When set, the node removes itself once the emitter is done and the last particle died.
    void setAutoRemoveOnFinish(bool v);
    unsigned getParticleCount() const;
    // Seconds; -1 = endless.
    float getDuration() const;

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& world, float opacity) override;
    const char* getTypeName() const override { return "ParticleSystem"; }
    std::string getPictureName() const override { return file_; }
    void onEnter() override;

protected:
    ParticleSystem();
    ~ParticleSystem() override;
    bool initWithFile(const std::string& plist);
    bool initWithData(const char* data, size_t size, const std::string& path);

private:
    // The picture the parsed file (root, a plist dictionary) names or embeds; decoded (may be
    // null) is set when an embedded picture was decoded for it now.
    static Texture* pictureOf(void* root, const std::string& path, bool quiet, bool* decoded);
    void emitOne();
    std::string file_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
