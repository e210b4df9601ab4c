#include "game/family/DeviceNote.h"

#include "engine/Engine.h"
#include "game/common/HostBridge.h"

namespace yomineko {

namespace {
constexpr const char* kFont = "Droid Sans"; // every language's letters
constexpr float kFontSize = 6.f;
constexpr eng::Color4B kInk{120, 90, 70, 255};
} // namespace

eng::Label* makeDeviceNote(float width) {
    const std::string note = HostBridge::get().deviceNote();
    if (note.empty()) return nullptr;
    auto* label = eng::Label::createWithSystemFont(note, kFont, kFontSize);
    label->setTextColor(kInk);
    const float w = label->getContentSize().width;
    if (w > width && width > 0.f) label->setScale(width / w);
    label->setName("deviceNote");
    return label;
}

} // namespace yomineko
