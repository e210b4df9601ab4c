#pragma once

#include <functional>
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class Label;
}

namespace yomineko {

// A name field over the screen: typed text comes through the engine's text input (the
// keyboard on the desktop and the web, the phone's input method), Backspace or the ← button
// deletes, Return or OK ends. Names are cut to whole valid characters and kChildNameMaxChars.
// Takes every touch below it while shown; removes itself when done or cancelled.
class NameEntryLayer : public eng::Layer {
public:
    // onDone hears the name (never empty) when OK is pressed; nothing is called on cancel.
    static NameEntryLayer* create(const std::string& initial, std::function<void(const std::string&)> onDone);
    const std::string& name() const { return name_; }
    void type(const std::string& text);
    void erase();
    void done();
    void cancel();

protected:
    NameEntryLayer() = default;
    ~NameEntryLayer() override;
    bool initWith(const std::string& initial, std::function<void(const std::string&)> onDone);
    void onExit() override;

private:
    void show();
    std::string name_;
    std::function<void(const std::string&)> onDone_;
    eng::Label* field_ = nullptr;
    bool closing_ = false;
};

} // namespace yomineko
