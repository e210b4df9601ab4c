#pragma once

#include <functional>
#include <string>

// A small disk of its own for one test: a child process in a mount namespace of its own
// mounts a tmpfs of the given size on a folder, runs the body there and reports back.
// Nothing of it is seen outside the child. Where the machine does not allow mounting one
// (no user namespaces, no privilege) the run is skipped and says why.
namespace yktest {

struct MountedRun {
    bool ran = false;      // false: skipped, see skipReason
    std::string skipReason;
    std::string failure;   // what the body reported; "" = it passed
};

// body runs in the child with dir mounted; it returns "" when all is well, else what went wrong.
MountedRun inSmallDisk(const std::string& dir, size_t bytes, const std::function<std::string()>& body);

// Inside a body: the small disk turns read-only (a remount, as a failing card would be).
bool remountReadOnly(const std::string& dir);

// Inside a body: lays the file source over target (which must exist), as a container host
// lays a file into a container; such a file cannot be renamed or deleted, only used.
bool bindFile(const std::string& source, const std::string& target);

// Inside a body: fills the small disk to the last byte with a file of that name.
bool fillDisk(const std::string& fillerPath);

} // namespace yktest
