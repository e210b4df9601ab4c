/*
 * Picks one of six lines from the host's storage and install state and makes a label of it, with
 * an empty text standing for nothing to say.
 */
#include "game/family/DeviceNote.h"

#include "engine/Engine.h"
#include "game/common/ParentsLook.h"
#include "game/content/LocalizedString.h"

namespace yomineko {

namespace {
constexpr float kFontSize = parents::kSmallestText;

struct NoteText {
    const char* key;
    const char* fallback;
};
// By storage kept / at risk, then install: none or done, the browser's prompt, the home screen.
constexpr NoteText kNotes[2][3] = {
    {{"deviceKept", "Progress is kept on this device"},
     {"deviceKeptInstallPrompt", "Progress is kept on this device (install: the browser's menu)"},
     {"deviceKeptHomeScreen", "Progress is kept on this device (install: Share > Add to Home Screen)"}},
    {{"deviceMayClear", "The browser may clear progress: install the game or make a backup"},
     {"deviceMayClearInstallPrompt", "The browser may clear progress: install the game (the browser's menu) or make a backup"},
     {"deviceMayClearHomeScreen", "The browser may clear progress: Share > Add to Home Screen, or make a backup"}},
};
} // namespace

std::string deviceNoteText(const HostBridge::DeviceState& state) {
    using Storage = HostBridge::DeviceState::Storage;
    using Install = HostBridge::DeviceState::Install;
    // Must come before the table, which has no row for an unknown state.
    if (state.storage == Storage::Unknown) return "";
    const int install = state.install == Install::Prompt ? 1 : state.install == Install::HomeScreen ? 2 : 0;
    // Storage picks the row and install the column: storage at risk with HomeScreen reads
    // kNotes[1][2], the line that names Share > Add to Home Screen.
    const NoteText& note = kNotes[state.storage == Storage::Kept ? 0 : 1][install];
    return LocalizedString(note.key, note.fallback);
}

eng::Label* makeDeviceNote(float width) {
    const std::string note = deviceNoteText(HostBridge::get().deviceState());
    // No label is made for an empty note, so callers must check for null.
    if (note.empty()) return nullptr;
    // In the parents' face and smallest size, wrapped (centred) where it is wider than the room.
    auto* label = parents::label(note, kFontSize, parents::kFaintInk);
    // The label is measured unwrapped first, so a short note keeps its own width. A width of zero
    // or less sets no limit.
    if (width > 0.f && label->getContentSize().width > width) {
        label->setWidth(width);
        label->setHorizontalAlignment(eng::TextHAlignment::Center);
    }
    label->setName("deviceNote");
    return label;
}

} // namespace yomineko
