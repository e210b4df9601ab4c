#pragma once

#include "engine/platform/TextInput.h"

namespace eng {

// SDL's text input (desktop keyboard and IME, the browser's keyboard): started while a name
// field is open; the host turns SDL_TEXTINPUT events into TextInput::deliverText.
class SdlTextInputBackend : public TextInput::Backend {
public:
    void start() override;
    void stop() override;
};

} // namespace eng
