#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

// Files the player carries out of the game and into it (a progress backup). Out: the game
// offers bytes under a file name and the host puts them where the player finds them. In: the
// host delivers a file the player dropped or picked to the one receiver that takes files
// now (the parents' area while it is open). Main thread only.
class FileExchange {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        // Puts bytes where the player finds them as a file called name (desktop: the
        // Documents folder; browser: a download or the share sheet; QA driver: its files
        // folder). where: what the player is told (the full path; "Downloads"). False when
        // it could not, with where saying why.
        virtual bool offer(const std::string& name, const std::string& bytes, std::string& where) = 0;
        // True when the host can show a file picker (the browser's); the file picked comes
        // later through deliver().
        virtual bool canPick() const { return false; }
        virtual void pick() {}
    };
    using Receiver = std::function<void(const std::string& name, const std::string& bytes)>;

    FileExchange() = delete;

    // Takes the backend; null = none (offer() fails, no picker).
    static void install(std::unique_ptr<Backend> backend);
    static bool offer(const std::string& name, const std::string& bytes, std::string& where);
    static bool canPick();
    static void pick();
    // Who hears files brought in from now on; null = nobody (they are logged and dropped).
    static void setReceiver(Receiver receiver);
    static bool hasReceiver();

    // Hosts: a file the player dropped on the game or picked. False when nobody takes files
    // now (the file is ignored with a log line).
    static bool deliver(const std::string& name, const std::string& bytes);
};

} // namespace eng
