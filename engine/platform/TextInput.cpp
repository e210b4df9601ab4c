/*
 * Routes typed text from the host to one receiver and keeps the backend's start and stop calls in
 * step with whether entry is active. One State is shared by all calls. Entry can be active without
 * a backend, and the deliver functions work the same then.
 */
#include "engine/platform/TextInput.h"

namespace eng {

namespace {
struct State {
    std::unique_ptr<TextInput::Backend> backend;
    TextInput::Receiver receiver;
    bool active = false;
};
State& state() {
    static auto* s = new State();
    return *s;
}
} // namespace

void TextInput::install(std::unique_ptr<Backend> backend) {
    State& s = state();
    // Swapped in mid-entry: the old backend is stopped before it is destroyed and the new one
    // started, so entry goes on.
    if (s.active && s.backend) s.backend->stop();
    s.backend = std::move(backend);
    if (s.active && s.backend) s.backend->start();
}

void TextInput::begin(Receiver receiver) {
    State& s = state();
    s.receiver = std::move(receiver);
    // When entry is already active only the receiver changes; the backend is not started twice.
    if (!s.active && s.backend) s.backend->start();
    s.active = true;
}

void TextInput::end() {
    State& s = state();
    if (s.active && s.backend) s.backend->stop();
    s.active = false;
    s.receiver = {};
}

bool TextInput::isActive() { return state().active; }

// A receiver may end entry (and so drop itself) while it handles a call: it runs from a copy.
void TextInput::deliverText(const std::string& utf8) {
    State& s = state();
    if (!s.active || !s.receiver.onText) return;
    auto fn = s.receiver.onText;
    fn(utf8);
}

void TextInput::deliverBackspace() {
    State& s = state();
    if (!s.active || !s.receiver.onBackspace) return;
    auto fn = s.receiver.onBackspace;
    fn();
}

void TextInput::deliverDone() {
    State& s = state();
    if (!s.active || !s.receiver.onDone) return;
    auto fn = s.receiver.onDone;
    fn();
}

} // namespace eng
