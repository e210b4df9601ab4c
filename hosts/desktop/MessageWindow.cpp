#include "hosts/desktop/MessageWindow.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"

// Last: Xlib's macros (None, True, Status...) would reach into the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace yomineko {
namespace {

constexpr const char* kTag = "desktop";
// How often the wait looks at the window's process and for a request to quit.
constexpr Uint32 kPollMs = 50;
// Room for the reason SDL gives when it cannot show the window.
constexpr size_t kReasonBytes = 512;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window a window's property names, or None.
::Window windowProperty(Display* display, ::Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    return named;
}

// A window manager runs on the X display: the root names a check window that names itself,
// which a manager keeps while it runs (a dead one's id answers with an error, ignored here).
// Without a manager nothing gives a message window the keyboard or lets the player move it,
// and on some servers it never appears at all.
bool hasWindowManager() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool found = false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        XSync(display, False);
        auto* previous = XSetErrorHandler(ignoreXError);
        const ::Window wm = windowProperty(display, DefaultRootWindow(display), check);
        found = wm != None && windowProperty(display, wm, check) == wm;
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    XCloseDisplay(display);
    return found;
}

// A screen whose windows a player can see and close.
bool canShowWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
    if (std::strcmp(driver, "x11") == 0) return hasWindowManager();
    return true;
}

void endGroup(pid_t leader) {
    kill(-leader, SIGKILL);
    while (waitpid(leader, nullptr, 0) == -1 && errno == EINTR) {
    }
}

} // namespace

MessageWindowEnd showMessageWindow(const char* title, const std::string& text, unsigned limitMs) {
    if (!canShowWindows()) {
        eng::logTagged(kTag, "no message window: no window manager or no screen to show it on");
        return MessageWindowEnd::NotShown;
    }
    int reason[2];
    if (pipe2(reason, O_CLOEXEC) != 0) {
        eng::logTagged(kTag, "no message window: %s", std::strerror(errno));
        return MessageWindowEnd::NotShown;
    }
    const pid_t child = fork();
    if (child < 0) {
        eng::logTagged(kTag, "no message window: %s", std::strerror(errno));
        close(reason[0]);
        close(reason[1]);
        return MessageWindowEnd::NotShown;
    }
    if (child == 0) {
        // SDL shows the window from a child of its own, which waits through signals: in a
        // group of their own, both end together when the wait here gives up.
        setpgid(0, 0);
        close(reason[0]);
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), nullptr) == 0) _exit(0);
        const char* why = SDL_GetError();
        [[maybe_unused]] const ssize_t written = write(reason[1], why, std::strlen(why));
        _exit(1);
    }
    setpgid(child, child); // as the child does itself: the group is there whichever runs first
    close(reason[1]);

    const Uint64 deadline = SDL_GetTicks64() + limitMs;
    MessageWindowEnd end = MessageWindowEnd::Closed;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                char why[kReasonBytes] = {};
                const ssize_t n = read(reason[0], why, sizeof why - 1);
                eng::logTagged(kTag, "no message window: %s", n > 0 ? why : "its process failed");
                end = MessageWindowEnd::NotShown;
            }
            break;
        }
        if (done < 0 && errno != EINTR) {
            eng::logTagged(kTag, "message window lost: %s", std::strerror(errno));
            end = MessageWindowEnd::NotShown;
            break;
        }
        // SIGTERM and SIGINT reach SDL's handlers, which turn them into its quit event.
        if (SDL_QuitRequested()) {
            endGroup(child);
            eng::logTagged(kTag, "asked to quit: message window taken down");
            end = MessageWindowEnd::Interrupted;
            break;
        }
        if (SDL_GetTicks64() >= deadline) {
            endGroup(child);
            eng::logTagged(kTag, "message window taken down after %u s", limitMs / 1000);
            end = MessageWindowEnd::TimedOut;
            break;
        }
        SDL_Delay(kPollMs);
    }
    close(reason[0]);
    return end;
}

} // namespace yomineko
