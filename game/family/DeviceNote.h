#pragma once

namespace eng {
class Label;
} // namespace eng

namespace yomineko {

// The host's line for parents about this device (HostBridge::deviceNote: progress kept here
// or not, how to install the game) as a small one-line label, shrunk to at most width design
// points; null when the host has nothing to say. Anchor (0.5, 0.5); the caller places it.
eng::Label* makeDeviceNote(float width);

} // namespace yomineko
