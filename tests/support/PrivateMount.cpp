/*
 * Forks a child that enters a mount namespace of its own, mounts a tmpfs on the folder and runs
 * the body there. The answer comes back through a pipe as one message whose first letter tells a
 * skip (S) from a finished run (R); the parent reads to the end, then reaps the child. The other
 * helpers change the mounts or files of the calling process, so they belong inside a body.
 */
#include "PrivateMount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace yktest {
namespace {

bool writeFile(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY);
    if (fd < 0) return false;
    // One write for the whole text: the kernel accepts an id map only once and in a single write.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of our own: directly when privileged, else inside a user namespace.
std::string enterOwnNamespace() {
    // Read before unshare, because in a new user namespace without a map these ids read as the
    // overflow id.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mount namespace (") + std::strerror(errno) + ")";
        // Without privilege the kernel refuses gid_map until setgroups is denied, so this has to
        // come first. Its result is not checked; a refusal shows at gid_map.
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "cannot map the user into its namespace";
    }
    // A new namespace can still share mount events with its parent. Making the whole tree private
    // keeps the tmpfs from appearing outside.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private (") + std::strerror(errno) + ")";
    return "";
}

void sendAndExit(int fd, char kind, const std::string& text) {
    std::string message = kind + text;
    ssize_t ignored = ::write(fd, message.data(), message.size());
    (void)ignored;
    ::close(fd);
    ::_exit(0);
}

} // namespace

MountedRun inSmallDisk(const std::string& dir, size_t bytes, const std::function<std::string()>& body) {
    MountedRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        run.skipReason = "no pipe";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const std::string problem = enterOwnNamespace();
        if (!problem.empty()) sendAndExit(pipeFds[1], 'S', problem);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
            sendAndExit(pipeFds[1], 'S', std::string("cannot mount a tmpfs (") + std::strerror(errno) + ")");
        // Only the returned text reaches the parent. Variables the body changes, and gtest
        // failures it records, stay in the child, which leaves by _exit without running the
        // parent's exit handlers.
        sendAndExit(pipeFds[1], 'R', body());
    }
    ::close(pipeFds[1]);
    std::string message;
    char buf[4096];
    // Reads before waiting: a child with more text than the pipe holds would block in write, and
    // waitpid would never return. The parent's own write end must be closed by now, or the end
    // would never come.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    // Even a passing body sends an R, so no message at all means that the child died, and that
    // counts as a failure, not a skip.
    if (message.empty()) {
        run.ran = true;
        run.failure = "the child ended without a word (status " + std::to_string(status) + ")";
    } else if (message[0] == 'S') {
        run.skipReason = message.substr(1);
    } else {
        run.ran = true;
        run.failure = message.substr(1);
    }
    return run;
}

bool remountReadOnly(const std::string& dir) {
    return ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool bindFile(const std::string& source, const std::string& target) {
    return ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool fillDisk(const std::string& fillerPath) {
    int fd = ::open(fillerPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    static char block[4096];
    // A full disk may still take a smaller piece, so each ENOSPC halves the block: 4096, 2048,
    // down to 1, then 0 ends the loop. A partial write keeps the size and tries again.
    for (size_t size = sizeof block; size >= 1;) {
        if (::write(fd, block, size) < 0) {
            if (errno != ENOSPC) break;
            size /= 2; // down to the last byte
        }
    }
    ::close(fd);
    return true;
}

} // namespace yktest
