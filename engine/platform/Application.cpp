/*
 * Keeps a pointer to the most recently constructed Application, which clears it when destroyed.
 */
#include "engine/platform/Application.h"

namespace eng {

namespace {
Application* current = nullptr;
}

Application::Application() { current = this; }

Application::~Application() {
    if (current == this) current = nullptr;
}

Application* Application::getInstance() { return current; }

} // namespace eng
