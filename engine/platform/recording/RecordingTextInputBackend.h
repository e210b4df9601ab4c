#pragma once

#include <functional>
#include <string>

#include "engine/platform/TextInput.h"

namespace eng {

// Headless text entry: nothing to show; each start and stop is handed to the observer
// ("start", "stop") so a run's log says when the keyboard would have been up.
class RecordingTextInputBackend : public TextInput::Backend {
public:
    explicit RecordingTextInputBackend(std::function<void(const std::string&)> observer) : observer_(std::move(observer)) {}
    void start() override { if (observer_) observer_("start"); }
    void stop() override { if (observer_) observer_("stop"); }

private:
    std::function<void(const std::string&)> observer_;
};

} // namespace eng
