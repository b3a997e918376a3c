#include "base/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/Encoding.h"
#include "base/MessageBoxes.h"

namespace zz {
namespace {

// Descriptor of the held lock; never closed, the kernel releases the lock
// when the process ends.
int g_lockFd = -1;

}  // namespace

bool SkipsSingleInstanceCheck(int argc, const char* const* argv) {
    return argc > 1 && argv[1] != nullptr && UpperCase(argv[1]) == "-F";
}

std::string SingleInstanceLockPath() {
    std::string dir = "/tmp";
    if (const char* env = std::getenv("ZAVUZADA_LOCK_DIR"); env != nullptr && *env != '\0') {
        dir = env;
    }
    if (dir.back() != '/') {
        dir += '/';
    }
    return dir + kSingleInstanceName;
}

bool CheckSingleInstance() {
    if (g_lockFd >= 0) {
        return true;
    }
    // Read-only is enough for flock and lets other users open a file created
    // by root; O_NOFOLLOW keeps a planted symlink in /tmp from being used.
    const std::string path = SingleInstanceLockPath();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        // A lock file that exists but cannot be opened counts as another copy.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            ShowWarning("ZavuzaDa jest już uruchomiony na tym komputerze.", "Ostrzeżenie");
        } else {
            ShowError("Błąd tworzenia mutexu", "Błąd");
        }
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ShowWarning("ZavuzaDa jest już uruchomiony na tym komputerze.", "Ostrzeżenie");
        return false;
    }
    g_lockFd = fd;
    return true;
}

}  // namespace zz
