#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

// Text typed by the player, for the one receiver that asked for it (a name field). Hosts feed
// what the platform delivers (SDL text events on the desktop and the web, a phone's input
// method, the QA driver's `type` command); the backend shows or hides the platform's input
// (on-screen keyboard, IME). Main thread only.
class TextInput {
public:
    // Shows or hides the platform's text entry; the headless one records the calls.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };
    // What a receiver hears: typed text (UTF-8, as the platform gave it), a deleted
    // character, and the end of entry (Return, the keyboard's done key).
    struct Receiver {
        std::function<void(const std::string&)> onText;
        std::function<void()> onBackspace;
        std::function<void()> onDone;
    };

    TextInput() = delete;

    // Takes the backend; null = none (text is still delivered when a host feeds it).
    static void install(std::unique_ptr<Backend> backend);
    // Starts entry for receiver, replacing any earlier one.
    static void begin(Receiver receiver);
    // Ends entry; the receiver hears nothing more.
    static void end();
    static bool isActive();

    // Hosts: deliver what was typed. Ignored while no entry is active.
    static void deliverText(const std::string& utf8);
    static void deliverBackspace();
    static void deliverDone();
};

} // namespace eng
