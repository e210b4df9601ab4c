/*
 * Switches SDL's text input on and off for TextInput.
 */
#include "engine/platform/sdl/SdlTextInputBackend.h"

#include <SDL.h>

namespace eng {

void SdlTextInputBackend::start() { SDL_StartTextInput(); }
void SdlTextInputBackend::stop() { SDL_StopTextInput(); }

} // namespace eng
