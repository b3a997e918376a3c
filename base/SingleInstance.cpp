#include "base/SingleInstance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/Encoding.h"
#include "base/MessageBoxes.h"
#include "base/WorkDirs.h"

namespace zz {
namespace {

// Descriptor of the bound socket; never closed, the kernel frees the name
// when the process ends.
int g_lockFd = -1;

// Room in sun_path after the leading zero byte.
constexpr std::size_t kMaxName = sizeof(sockaddr_un::sun_path) - 1;

std::string Fnv1a64(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

}  // namespace

bool SkipsSingleInstanceCheck(int argc, const char* const* argv) {
    return argc > 1 && argv[1] != nullptr && UpperCase(argv[1]) == "-F";
}

std::string SingleInstanceName() {
    std::string folder = GetAppDir();
    if (const char* env = std::getenv("ZAVUZADA_LOCK_DIR"); env != nullptr && *env != '\0') {
        folder += '|';
        folder += env;
    }
    const std::string prefix =
        std::string(kSingleInstanceName) + "/" + std::to_string(::getuid()) + "/";
    if (prefix.size() + folder.size() <= kMaxName) {
        return prefix + folder;
    }
    return prefix + "#" + Fnv1a64(folder);
}

bool CheckSingleInstance() {
    if (g_lockFd >= 0) {
        return true;
    }
    const std::string name = SingleInstanceName();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ShowError("Błąd tworzenia mutexu", "Błąd");
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, name.size());  // sun_path[0] stays 0: abstract
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EADDRINUSE) {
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
