#include "base/JobFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Error.h"
#include "base/WorkDirs.h"

namespace zz {
namespace {

// What an entry is, in the words of the job's message; nullptr for a
// regular file.
const char* Kind(mode_t mode) {
    if (S_ISREG(mode)) {
        return nullptr;
    }
    if (S_ISLNK(mode)) {
        return "dowiązaniem symbolicznym";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "urządzeniem";
    }
    if (S_ISFIFO(mode)) {
        return "kolejką FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "gniazdem";
    }
    return "plikiem specjalnym";
}

Error NotAFile(const std::string& path, const char* kind) {
    return Error("Plik " + path + " jest " + kind + ", a nie zwykłym plikiem: nie zostanie " +
                 "odczytany ani wysłany");
}

}  // namespace

std::vector<std::string> ListJobFiles(const std::string& dir) {
    std::vector<std::string> names = ListFiles(dir, "*");
    for (const std::string& name : names) {
        struct stat info {};
        if (::lstat((dir + name).c_str(), &info) != 0) {
            continue;  // gone meanwhile: its reader says so
        }
        if (const char* kind = Kind(info.st_mode); kind != nullptr && !S_ISDIR(info.st_mode)) {
            throw NotAFile(dir + name, kind);
        }
    }
    return names;
}

JobFile::~JobFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

JobFile OpenJobFile(const std::string& path, bool append) {
    // Looked at before it is opened: opening a device may already do something.
    struct stat before {};
    if (::lstat(path.c_str(), &before) == 0) {
        if (const char* kind = Kind(before.st_mode)) {
            throw NotAFile(path, kind);
        }
    }
    const int flags =
        (append ? O_WRONLY | O_APPEND : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno == ELOOP) {
            throw NotAFile(path, Kind(S_IFLNK));
        }
        throw Error("Nie można otworzyć pliku " + path + ": " + std::strerror(errno));
    }
    JobFile file(fd, 0);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw Error("Nie można otworzyć pliku " + path + ": " + std::strerror(errno));
    }
    if (const char* kind = Kind(info.st_mode)) {
        throw NotAFile(path, kind);
    }
    // Opened without waiting; read and written as any file from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return JobFile(file.Release(), info.st_size);
}

}  // namespace zz
