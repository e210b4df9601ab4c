#include "engine/scene/ParticleSystem.h"

namespace eng {

struct ParticleSystem::Impl {
    bool active = false;
    bool autoRemove = false;
    float duration = 0.f;
};

ParticleSystem::ParticleSystem() : impl_(std::make_unique<Impl>()) { setAnchorPoint(Vec2(0.5f, 0.5f)); }
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plist) {
    auto* p = new ParticleSystem();
    p->init();
    p->initWithFile(plist);
    p->autorelease();
    return p;
}

bool ParticleSystem::initWithFile(const std::string& plist) {
    file_ = plist;
    return false;
}
void ParticleSystem::resetSystem() {}
void ParticleSystem::stopSystem() { impl_->active = false; }
bool ParticleSystem::isActive() const { return impl_->active; }
void ParticleSystem::setAutoRemoveOnFinish(bool v) { impl_->autoRemove = v; }
unsigned ParticleSystem::getParticleCount() const { return 0; }
float ParticleSystem::getDuration() const { return impl_->duration; }
void ParticleSystem::update(float) {}
void ParticleSystem::draw(Renderer&, const AffineTransform&, float) {}
void ParticleSystem::onEnter() { Node::onEnter(); }

} // namespace eng
