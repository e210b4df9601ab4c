#pragma once

#include <string>

#include "game/common/HostBridge.h"

namespace eng {
class Label;
} // namespace eng

namespace yomineko {

// The parents' line about this device in the player's language: progress kept here or at
// risk, with how to install the game where the browser offers it; empty while the host does
// not know whether progress is kept.
std::string deviceNoteText(const HostBridge::DeviceState& state);

// deviceNoteText of the host's state as a label in the parents' face and smallest size,
// wrapped to at most width design points; null when there is nothing to say. Anchor
// (0.5, 0.5); the caller places it.
eng::Label* makeDeviceNote(float width);

} // namespace yomineko
