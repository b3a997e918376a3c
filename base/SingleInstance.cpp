#include "base/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/Encoding.h"
#include "base/MessageBoxes.h"
#include "base/NameHash.h"
#include "base/WorkDirs.h"

namespace zz {
namespace {

// Descriptor of the locked file; never closed, the kernel drops the lock
// when the process ends.
int g_lockFd = -1;

}  // namespace

bool SkipsSingleInstanceCheck(int argc, const char* const* argv) {
    return argc > 1 && argv[1] != nullptr && UpperCase(argv[1]) == "-F";
}

std::string SingleInstanceLockPath() {
    const std::string user = std::string(kSingleInstanceName) + "." + std::to_string(::geteuid());
    if (const char* env = std::getenv("ZAVUZADA_LOCK_DIR"); env != nullptr && *env != '\0') {
        std::string folder = env;
        if (folder.back() != '/') {
            folder += '/';
        }
        return folder + user + "." + NameHash(GetAppDir()) + ".lock";
    }
    // The folder the program writes anyway: with the package's places the
    // program folder is read-only to the service.
    return GetDataDir() + user + ".lock";
}

bool CheckSingleInstance() {
    if (g_lockFd >= 0) {
        return true;
    }
    // Never follows a link and never waits on a fifo put in the file's place.
    const int fd = ::open(SingleInstanceLockPath().c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        if (fd >= 0) {
            ::close(fd);
        }
        ShowError("Błąd tworzenia mutexu", "Błąd");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            ShowWarning("ZavuzaDa jest już uruchomiony na tym komputerze.", "Ostrzeżenie");
        } else {
            ShowError("Błąd tworzenia mutexu", "Błąd");
        }
        return false;
    }
    g_lockFd = fd;
    return true;
}

}  // namespace zz
