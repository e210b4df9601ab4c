/*
 * Runs particle effects described by property lists. Loading parses the dictionary into Impl,
 * clamps the numbers and finds the picture, either a named file or one embedded in the data. Once
 * the node enters a scene, its per-frame update emits through emitOne, ages and moves what lives,
 * and asks for a redraw. Drawing reads the same particle list without changing it. stopSystem ends
 * emission while living particles run out; resetSystem clears them and starts over with the
 * settings already read.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <plist/plist.h>
#include <zlib.h>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/LoadWatch.h"
#include "engine/render/Quad.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/PropertyList.h"

namespace eng {

namespace {

constexpr auto numberOf = &PropertyList::numberOf;
constexpr auto stringOf = &PropertyList::stringOf;

constexpr unsigned kMaxParticles = 10000;
constexpr float kMaxSize = 1024.f;       // points
constexpr float kMaxMagnitude = 1e5f;    // any other number read from the file
constexpr size_t kMaxInflated = 16u * 1024u * 1024u;

// Both ends are included: a remainder of 0 gives -1, 15000 gives 0.5 and 20000 gives 1. Variances
// are multiplied by this.
float randMinus1To1() {
    return static_cast<float>(Random::rand() % 20001) / 10000.f - 1.f;
}

// Collects six bits per character and emits a byte once eight are ready. For "TWFu", T is 19 and W
// is 22, so buf is 1238 after twelve bits; shifting out the four spare bits gives 77, the letter
// M. Leftover bits at the end are dropped.
std::vector<unsigned char> base64Decode(const std::string& in) {
    static const auto table = [] {
        std::vector<int> t(256, -1);
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(a[i])] = i;
        return t;
    }();
    std::vector<unsigned char> out;
    out.reserve(in.size() * 3 / 4);
    unsigned buf = 0;
    int bits = 0;
    for (unsigned char c : in) {
        if (c == '=') break;
        int v = table[c];
        if (v < 0) continue; // line breaks and blanks inside the data
        buf = (buf << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buf >> bits) & 0xFF));
        }
    }
    return out;
}

// gzip or zlib data; the input as it is when it is not compressed at all.
bool inflateData(const std::vector<unsigned char>& in, std::vector<unsigned char>* out) {
    // An embedded PNG may be stored without compression; any other input has to carry a gzip or
    // zlib header or the call fails.
    if (in.size() >= 8 && in[0] == 0x89 && in[1] == 'P') { *out = in; return true; }
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false; // 32: detect gzip or zlib header
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    unsigned char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        // Truncated input ends the loop too: with nothing left to read, inflate returns
        // Z_BUF_ERROR, and only Z_STREAM_END counts as success. On failure out may hold a partial
        // result.
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out->insert(out->end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        // Checked per chunk, so a small input that expands enormously stops at most one chunk
        // beyond the limit, even if that chunk ended the stream.
        if (out->size() > kMaxInflated) { rc = Z_MEM_ERROR; break; }
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// One live particle. The delta fields are changes per second, worked out once by emitOne, so
// update only has to add delta times dt.
struct Particle {
    Vec2 pos;      // relative to where it was emitted
    Vec2 startPos; // emitter position in the parent's space at emission
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
};

} // namespace

struct ParticleSystem::Impl {
    // Settings from the file.
    bool radiusMode = false;
    unsigned total = 0;
    float emissionRate = 0;
    float duration = -1;
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    Color4F startColor, startColorVar, endColor, endColorVar;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Vec2 posVar;
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    bool rotationIsDir = false;
    Renderer::Blend blend = Renderer::Blend::Alpha;
    RefPtr<Texture> texture;
    bool pictureDecoded = false; // the embedded picture was decoded for this system

    // Running state.
    std::vector<Particle> particles;
    bool active = false;
    bool autoRemove = false;
    float elapsed = 0;
    float emitCounter = 0;
};

ParticleSystem::ParticleSystem() : impl_(std::make_unique<Impl>()) { setAnchorPoint(Vec2(0.5f, 0.5f)); }
ParticleSystem::~ParticleSystem() = default;

// Returns a system even when loading fails; it then has no stock and no picture, so it emits and
// draws nothing. Autoreleased: add it to a parent or retain it.
ParticleSystem* ParticleSystem::create(const std::string& plist) {
    auto* p = new ParticleSystem();
    p->init();
    p->initWithFile(plist);
    p->autorelease();
    return p;
}

// name stands in for the file path: its directory is searched for the picture, and it begins the
// cache key of an embedded one.
ParticleSystem* ParticleSystem::createWithData(const char* data, size_t size, const std::string& name) {
    auto* p = new ParticleSystem();
    p->init();
    p->file_ = name;
    p->initWithData(data, size, name);
    p->autorelease();
    return p;
}

bool ParticleSystem::initWithFile(const std::string& plist) {
    file_ = plist;
    FileUtils& fu = FileUtils::getInstance();
    std::string path = fu.fullPathForFilename(plist);
    if (path.empty()) return false; // FileUtils logged the missing name once
    std::vector<unsigned char> data = fu.getDataFromFile(path);
    // The full path goes on, not the name as given, because it begins the cache key of an embedded
    // picture; preloadPicture resolves it the same way, so both meet at one key.
    const bool ok = initWithData(reinterpret_cast<const char*>(data.data()), data.size(), path);
    if (impl_->pictureDecoded) LoadWatch::noteLoad("particles", plist);
    return ok;
}

// Tries the named file beside the particle file, then the embedded copy, and the search paths only
// when nothing is embedded. A named file that yields no texture also falls back to the embedded
// copy. quiet uses the cache's preload calls and logs nothing here; decoded, if given, is set only
// when this call unpacked the picture.
Texture* ParticleSystem::pictureOf(plist_t root, const std::string& path, bool quiet, bool* decoded) {
    std::string textureName = stringOf(plist_dict_get_item(root, "textureFileName"));
    const std::string imageData = stringOf(plist_dict_get_item(root, "textureImageData"));
    // Picture: the named file beside the particle file or on the search paths, else the
    // embedded base64 gzipped PNG.
    TextureCache& tc = TextureCache::getInstance();
    FileUtils& fu = FileUtils::getInstance();
    if (textureName.size() > 1024 || textureName.find('\0') != std::string::npos) {
        if (!quiet) logTagged("engine", "particle file %s names an unusable picture file", path.c_str());
        textureName.clear();
    }
    if (!textureName.empty() && !FileUtils::isNameInsideTree(textureName)) {
        if (!quiet)
            logTagged("engine", "particle file %s names a picture outside the resource tree (%s); refused",
                      path.c_str(), textureName.c_str());
        textureName.clear();
    }
    Texture* texture = nullptr;
    if (!textureName.empty()) {
        std::string beside = FileUtils::directoryOf(path) + textureName;
        if (!FileUtils::directoryOf(path).empty() && fu.isFileExist(beside))
            texture = quiet ? tc.preloadImage(beside) : tc.addImage(beside);
        else if (!imageData.empty())
            texture = nullptr; // use the embedded copy, no missing-file noise
        else
            texture = quiet ? tc.preloadImage(textureName) : tc.addImage(textureName);
    }
    if (!texture && !imageData.empty()) {
        // Decoded once: a system made again finds the picture under its key.
        const std::string key = path + "#" + textureName;
        texture = tc.textureForKey(key);
        if (texture) return texture;
        std::vector<unsigned char> png;
        if (inflateData(base64Decode(imageData), &png)) {
            texture = quiet ? tc.preloadImageFromMemory(png.data(), png.size(), key)
                            : tc.addImageFromMemory(png.data(), png.size(), key);
            if (texture && decoded) *decoded = true;
        } else if (!quiet) {
            logTagged("engine", "particle file %s: embedded picture is damaged", path.c_str());
        }
    }
    return texture;
}

// Fetches only the picture, without building a system or reading its other settings. Existence is
// tested first because resolving a missing name would be logged.
Texture* ParticleSystem::preloadPicture(const std::string& plist) {
    FileUtils& fu = FileUtils::getInstance();
    if (!fu.isFileExist(plist)) return nullptr;
    const std::string path = fu.fullPathForFilename(plist);
    std::vector<unsigned char> data = fu.getDataFromFile(path);
    if (data.empty() || data.size() > 64u * 1024u * 1024u) return nullptr;
    const PropertyList doc(reinterpret_cast<const char*>(data.data()), data.size(), path);
    if (!doc.isDictionary()) return nullptr;
    return pictureOf(doc.root(), path, true, nullptr);
}

// Fills Impl from the dictionary. An unusable document returns false before any setting is
// changed; a missing picture is only logged, and the system then runs but draws nothing.
bool ParticleSystem::initWithData(const char* data, size_t size, const std::string& path) {
    Impl& m = *impl_;
    if (!data || size == 0 || size > 64u * 1024u * 1024u) {
        logTagged("engine", "particle file %s is empty or too large", path.c_str());
        return false;
    }
    const PropertyList doc(data, size, path);
    plist_t root = doc.root();
    if (!doc.isDictionary()) {
        logTagged("engine", "particle file %s is not a property list dictionary", path.c_str());
        return false;
    }

    std::string clamped;
    // Reads a number; missing keys keep the default, wild ones are clamped and reported.
    auto num = [&](const char* key, float def, float lo = -kMaxMagnitude, float hi = kMaxMagnitude) {
        double v = 0;
        if (!numberOf(plist_dict_get_item(root, key), &v)) return def;
        // Tested before the range, since NaN compares false with both limits and would slip
        // through. Infinity takes the default here rather than the nearest limit.
        if (!std::isfinite(v)) {
            clamped += std::string(clamped.empty() ? "" : ", ") + key;
            return def;
        }
        if (v < lo || v > hi) {
            clamped += std::string(clamped.empty() ? "" : ", ") + key;
            return static_cast<float>(std::min<double>(hi, std::max<double>(lo, v)));
        }
        return static_cast<float>(v);
    };

    double rawTotal = 0;
    numberOf(plist_dict_get_item(root, "maxParticles"), &rawTotal);
    if (!std::isfinite(rawTotal) || rawTotal < 0 || rawTotal > kMaxParticles) {
        clamped += std::string(clamped.empty() ? "" : ", ") + "maxParticles";
        // Too many becomes the cap, while negative or non-finite counts become none: 25000 gives
        // 10000 and -5 gives 0. Converting -5 straight to unsigned would be undefined.
        rawTotal = std::isfinite(rawTotal) && rawTotal > kMaxParticles ? kMaxParticles : 0;
    }
    m.total = static_cast<unsigned>(rawTotal);
    m.radiusMode = num("emitterType", 0, 0, 1) >= 0.5f;
    m.duration = num("duration", -1);
    if (m.duration < 0) m.duration = -1; // any negative means endless
    m.life = num("particleLifespan", 1, 0, 3600);
    m.lifeVar = num("particleLifespanVariance", 0, 0, 3600);
    m.angle = num("angle", 0);
    m.angleVar = num("angleVariance", 0);
    m.speed = num("speed", 0);
    m.speedVar = num("speedVariance", 0);
    m.gravity = Vec2(num("gravityx", 0), num("gravityy", 0));
    m.radialAccel = num("radialAcceleration", 0);
    m.radialAccelVar = num("radialAccelVariance", 0);
    m.tangentialAccel = num("tangentialAcceleration", 0);
    m.tangentialAccelVar = num("tangentialAccelVariance", 0);
    m.startSize = num("startParticleSize", 0, 0, kMaxSize);
    m.startSizeVar = num("startParticleSizeVariance", 0, 0, kMaxSize);
    m.endSize = num("finishParticleSize", -1, -1, kMaxSize);
    m.endSizeVar = num("finishParticleSizeVariance", 0, 0, kMaxSize);
    auto colour = [&](const char* prefix, float def) {
        std::string p = prefix;
        return Color4F{num((p + "Red").c_str(), def, 0, 1), num((p + "Green").c_str(), def, 0, 1),
                       num((p + "Blue").c_str(), def, 0, 1), num((p + "Alpha").c_str(), def, 0, 1)};
    };
    m.startColor = colour("startColor", 1);
    m.startColorVar = colour("startColorVariance", 0);
    m.endColor = colour("finishColor", 1);
    m.endColorVar = colour("finishColorVariance", 0);
    m.startSpin = num("rotationStart", 0);
    m.startSpinVar = num("rotationStartVariance", 0);
    m.endSpin = num("rotationEnd", 0);
    m.endSpinVar = num("rotationEndVariance", 0);
    m.posVar = Vec2(num("sourcePositionVariancex", 0), num("sourcePositionVariancey", 0));
    // A particle travels from maxRadius to minRadius, whichever number is greater.
    m.startRadius = num("maxRadius", 0);
    m.startRadiusVar = num("maxRadiusVariance", 0);
    m.endRadius = num("minRadius", 0);
    m.endRadiusVar = num("minRadiusVariance", 0);
    m.rotatePerSecond = num("rotatePerSecond", 0);
    m.rotatePerSecondVar = num("rotatePerSecondVariance", 0);
    m.rotationIsDir = num("rotationIsDir", 0) != 0;
    // Destination factor GL_ONE adds light; anything else blends normally.
    m.blend = num("blendFuncDestination", 771, 0, 65535) == 1.f ? Renderer::Blend::Additive : Renderer::Blend::Alpha;
    // An explicit rate wins; otherwise the whole stock is spent over one life.
    float rate = num("emissionRate", -1, -1, 1e6f);
    // Zero is explicit too and emits nothing. Without a rate, 100 particles living 2 seconds give
    // 50 a second; zero life avoids the division and uses sixty times the stock.
    if (rate >= 0) m.emissionRate = rate;
    else m.emissionRate = m.life > 0 ? std::min(1e6f, m.total / m.life) : static_cast<float>(m.total) * 60.f;

    if (!clamped.empty())
        logTagged("engine", "particle file %s: values out of range clamped (%s)", path.c_str(), clamped.c_str());

    m.texture = pictureOf(root, path, false, &m.pictureDecoded);
    if (!m.texture) logTagged("engine", "particle file %s has no usable picture", path.c_str());
    m.particles.reserve(std::min<unsigned>(m.total, 1024));
    m.active = true;
    return true;
}

void ParticleSystem::resetSystem() {
    Impl& m = *impl_;
    if (!m.particles.empty()) changedLook();
    m.active = m.total > 0;
    m.elapsed = 0;
    m.emitCounter = 0;
    m.particles.clear();
}

void ParticleSystem::stopSystem() {
    impl_->active = false;
    impl_->elapsed = impl_->duration;
    impl_->emitCounter = 0;
}

bool ParticleSystem::isActive() const { return impl_->active; }
void ParticleSystem::setAutoRemoveOnFinish(bool v) { impl_->autoRemove = v; }
unsigned ParticleSystem::getParticleCount() const { return static_cast<unsigned>(impl_->particles.size()); }
float ParticleSystem::getDuration() const { return impl_->duration; }

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Rolls one particle from base values plus variance; the caller checks that there is room under
// total. Life comes first because the rates below divide by it.
void ParticleSystem::emitOne() {
    Impl& m = *impl_;
    Particle p;
    p.timeToLive = std::max(0.f, m.life + m.lifeVar * randMinus1To1());
    // Fixed at birth, so moving the emitter later leaves a trail instead of dragging the particles
    // along.
    p.startPos = getPosition();
    // Matters in gravity mode only: in radius mode the step that emits the particle goes on to
    // recompute pos from angle and radius.
    p.pos = Vec2(m.posVar.x * randMinus1To1(), m.posVar.y * randMinus1To1());
    auto clamp01 = [](float v) { return std::min(1.f, std::max(0.f, v)); };
    Color4F start{clamp01(m.startColor.r + m.startColorVar.r * randMinus1To1()),
                  clamp01(m.startColor.g + m.startColorVar.g * randMinus1To1()),
                  clamp01(m.startColor.b + m.startColorVar.b * randMinus1To1()),
                  clamp01(m.startColor.a + m.startColorVar.a * randMinus1To1())};
    Color4F end{clamp01(m.endColor.r + m.endColorVar.r * randMinus1To1()),
                clamp01(m.endColor.g + m.endColorVar.g * randMinus1To1()),
                clamp01(m.endColor.b + m.endColorVar.b * randMinus1To1()),
                clamp01(m.endColor.a + m.endColorVar.a * randMinus1To1())};
    // Turns a total change into a rate per second: alpha going from 1 to 0 over 2 seconds gives
    // -0.5. With zero life the rates are zero, and the same update removes the particle.
    float inv = p.timeToLive > 0 ? 1.f / p.timeToLive : 0.f;
    p.color = start;
    p.deltaColor = Color4F{(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                           (end.a - start.a) * inv};
    p.size = std::max(0.f, m.startSize + m.startSizeVar * randMinus1To1());
    if (m.endSize < 0) p.deltaSize = 0; // -1: keeps its start size
    else p.deltaSize = (std::max(0.f, m.endSize + m.endSizeVar * randMinus1To1()) - p.size) * inv;
    float spinStart = m.startSpin + m.startSpinVar * randMinus1To1();
    float spinEnd = m.endSpin + m.endSpinVar * randMinus1To1();
    p.rotation = spinStart;
    p.deltaRotation = (spinEnd - spinStart) * inv;
    float a = (m.angle + m.angleVar * randMinus1To1()) * static_cast<float>(M_PI) / 180.f;
    if (!m.radiusMode) {
        float s = m.speed + m.speedVar * randMinus1To1();
        p.dir = Vec2(std::cos(a) * s, std::sin(a) * s);
        p.radialAccel = m.radialAccel + m.radialAccelVar * randMinus1To1();
        p.tangentialAccel = m.tangentialAccel + m.tangentialAccelVar * randMinus1To1();
        // Negated because rotation is clockwise while atan2 counts the other way: flying straight
        // up gives -90. This replaces the start spin at birth only; deltaRotation still applies,
        // and later turns are not followed.
        if (m.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.f / static_cast<float>(M_PI);
    } else {
        float r0 = m.startRadius + m.startRadiusVar * randMinus1To1();
        float r1 = m.endRadius + m.endRadiusVar * randMinus1To1();
        p.radius = r0;
        p.deltaRadius = (r1 - r0) * inv;
        p.angle = a;
        // Holds radians per second despite the name, to match angle, which update feeds straight
        // to cos and sin.
        p.degreesPerSecond = (m.rotatePerSecond + m.rotatePerSecondVar * randMinus1To1()) * static_cast<float>(M_PI) / 180.f;
    }
    m.particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    Impl& m = *impl_;
    if (!(dt > 0.f)) return;
    const bool hadParticles = !m.particles.empty();
    if (m.active && m.emissionRate > 0) {
        // Seconds between particles, despite the name: 50 a second give 0.02. A step of 0.05 then
        // emits two and keeps about 0.01 for the next.
        float rate = 1.f / m.emissionRate;
        // Time is not saved up while the stock is full; otherwise room opening later would release
        // a burst.
        if (m.particles.size() < m.total) m.emitCounter += dt;
        while (m.particles.size() < m.total && m.emitCounter > rate) {
            emitOne();
            m.emitCounter -= rate;
        }
        m.elapsed += dt;
        // Duration 0 still gets one emitting step, because elapsed is compared after dt is added.
        if (m.duration >= 0 && m.duration < m.elapsed) stopSystem();
    } else if (m.active && m.total == 0) {
        m.active = false;
    }

    for (size_t i = 0; i < m.particles.size();) {
        Particle& p = m.particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle fills the gap and i stays put, so the moved one is handled next.
            // This avoids shifting the vector but changes the drawing order.
            p = m.particles.back();
            m.particles.pop_back();
            continue;
        }
        if (!m.radiusMode) {
            Vec2 radial;
            float len = p.pos.length();
            if (len > 0.f) radial = p.pos / len;
            // The outward unit vector turned a quarter counterclockwise, taken before radial is
            // scaled by its own acceleration on the next line.
            Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            radial = radial * p.radialAccel;
            Vec2 accel = radial + tangential + m.gravity;
            // Velocity is updated before position: with dir (0, 100), gravity (0, -50), no other
            // acceleration and dt 0.1, dir becomes (0, 95) and pos rises 9.5.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The signs put angle 0 to the left of the emission point: radius 10 gives (-10, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Live particles move every step; the step that lets the last one die clears them away.
    if (hadParticles || !m.particles.empty()) changedLook();

    // Runs last because removal can drop the last reference to this object, so no member may be
    // touched after it. Without a parent the flag stays set for a later step.
    if (!m.active && m.particles.empty() && m.autoRemove && getParent()) {
        m.autoRemove = false;
        unscheduleUpdate();
        removeFromParent(true);
    }
}

// world includes this node's own transform, but startPos is already in the parent's space.
// Applying the inverse first keeps the position from counting twice, and the node's scale and
// rotation leave the particles alone.
void ParticleSystem::draw(Renderer& renderer, const AffineTransform& world, float opacity) {
    Impl& m = *impl_;
    if (!m.texture || m.particles.empty()) return;
    // Particles live in the parent's space: undo this node's own transform.
    AffineTransform parentToWorld = getNodeToParentTransform().inverse().then(world);
    float o = std::min(1.f, std::max(0.f, opacity));
    const Color3B& tint = getColor();
    for (const Particle& p : m.particles) {
        if (p.size <= 0.f) continue;
        Vec2 c = p.startPos + p.pos;
        float h = p.size * 0.5f;
        // Negated because the corner formula turns counterclockwise. With size 10 and rotation 90,
        // corner (-5, -5) lands at (-5, 5), a clockwise quarter turn.
        float rad = -p.rotation * static_cast<float>(M_PI) / 180.f; // clockwise degrees
        float cr = std::cos(rad), sr = std::sin(rad);
        const Vec2 off[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        Vec2 local[4];
        for (int i = 0; i < 4; ++i)
            local[i] = Vec2(c.x + off[i].x * cr - off[i].y * sr, c.y + off[i].x * sr + off[i].y * cr);
        // The node's tint scales the colour channels and the opacity passed in scales only alpha:
        // red 1 under tint 128 gives about 0.5.
        const Color4B col(unitToByte(p.color.r * tint.r / 255.f), unitToByte(p.color.g * tint.g / 255.f),
                          unitToByte(p.color.b * tint.b / 255.f), unitToByte(p.color.a * o));
        addQuad(renderer, m.texture.get(), parentToWorld, local, kWholePicture, col, m.blend);
    }
}

} // namespace eng
