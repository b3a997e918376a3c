/*
 * Keeps the delivered bytes on disk under the archive folder, fingerprints them with SHA-256, and
 * later checks, drops and prunes those copies. KeepMessage and KeepFiles hash whatever they are
 * given and write a copy only when the name is not empty. A name comes from NewKeptCopyName, built
 * from today's local date and an attempt id, and every function here that takes a stored name
 * checks it with IsKeptCopyName first. The atomic g_keptBytes grows with each copy written and is
 * reset to the count of each prune that finishes.
 */
#include "engine/records/DeliveryArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/JobFiles.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "engine/records/Sha256.h"

namespace zz {

namespace {

namespace fs = std::filesystem;

std::atomic<std::int64_t> g_keptBytes{0};

// The local calendar day as eight digits, yyyymmdd. The width is fixed, so these names sort and
// compare as strings in date order.
std::string DayName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

bool IsDayName(const std::string& name) {
    return name.size() == 8 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The folder of a new copy, made with the rights of the data folder's
// other working files: nobody but the service reads what partners got.
std::string MakeCopyDir(const std::string& name) {
    const std::string dir = KeptCopyDir(name);
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        throw Error("Błąd zachowania kopii wysłanych danych, Path=[" + dir + "] " +
                    error.message());
    }
    return dir;
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked. The loop drops what was written and retries the
        // rest, and an interrupted call (EINTR) is simply repeated.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw Error("Błąd zapisu kopii wysłanych danych, Path=[" + path + "] " +
                        SystemErrorText());
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

class OutFile {
public:
    explicit OutFile(const std::string& path)
        : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
        if (fd_ < 0) {
            throw Error("Błąd zapisu kopii wysłanych danych, Path=[" + path + "] " +
                        SystemErrorText());
        }
    }
    ~OutFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    void Write(std::string_view bytes) { WriteAll(fd_, bytes, path_); }
    void Close() {
        // fd_ is cleared before close, so a failing close throws without the destructor closing
        // the descriptor a second time.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            throw Error("Błąd zapisu kopii wysłanych danych, Path=[" + path_ + "] " +
                        SystemErrorText());
        }
    }

private:
    std::string path_;
    int fd_;
};

// Feeds the file's bytes to sha, and to out when given.
std::int64_t Pass(const std::string& path, Sha256& sha, OutFile* out) {
    JobFile file = OpenJobFile(path);
    std::int64_t total = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw Error("Błąd odczytu pliku " + path + ": " + SystemErrorText());
        }
        if (n == 0) {
            return total;
        }
        const std::string_view bytes(buffer, static_cast<std::size_t>(n));
        sha.Update(bytes);
        if (out) {
            out->Write(bytes);
        }
        total += n;
    }
}

// Plain byte-wise order. KeepFiles and CheckedKeptFiles both use it, so a copy hashes the same
// when it is made and when it is checked.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string GetArchiveDir() {
    return GetDataDir() + "ARCHIVE/";
}

std::string NewKeptCopyName(std::int64_t attemptId) {
    if (AppConfig().Values().archivedays <= 0) {
        return "";
    }
    // Attempt 42 gives "yyyymmdd/42/" with today's local date. An archivedays of 0 or less gives
    // an empty name, and nothing is kept.
    return DayName(std::time(nullptr)) + "/" + std::to_string(attemptId) + "/";
}

std::string KeptCopyDir(const std::string& name) {
    return GetArchiveDir() + name;
}

bool IsKeptCopyName(const std::string& name) {
    // "yyyymmdd/<digits>/" and nothing else: the name comes from a table that
    // other programs can write, and must never lead out of the archive.
    const auto digits = [](std::string_view part) {
        return !part.empty() &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // 11 characters is the shortest valid name: 8 digits, a slash, one digit and a slash. For
    // "yyyymmdd/7/" in digits, substr(9, 1) is "7". A name containing ".." or extra slashes fails
    // the digit test.
    return name.size() >= 11 && IsDayName(name.substr(0, 8)) && name[8] == '/' &&
           name.back() == '/' && digits(std::string_view(name).substr(9, name.size() - 10));
}

bool IsKept(const std::string& name) {
    // Also false once a prune has removed the folder.
    return IsKeptCopyName(name) && IsFolder(KeptCopyDir(name));
}

KeptCopy KeepMessage(const std::string& name, const std::string& text) {
    KeptCopy copy{name, Sha256Hex(text), static_cast<std::int64_t>(text.size())};
    if (!name.empty()) {
        OutFile out(MakeCopyDir(name) + kKeptMessageName);
        out.Write(text);
        out.Close();
        g_keptBytes += copy.bytes;
    }
    return copy;
}

KeptCopy KeepFiles(const std::string& name, const std::string& dir,
                   const std::vector<std::string>& files) {
    KeptCopy copy{name, "", 0};
    // An empty name gives an empty target, and each file is then only hashed, not copied.
    const std::string target = name.empty() ? std::string() : MakeCopyDir(name);
    Sha256 sha;
    // One Sha256 runs across all files in name order, so the digest is that of their
    // concatenation. An empty list leaves bytes at 0 and the digest of no input.
    for (const std::string& file : Sorted(files)) {
        if (target.empty()) {
            copy.bytes += Pass(dir + file, sha, nullptr);
            continue;
        }
        OutFile out(target + file);
        copy.bytes += Pass(dir + file, sha, &out);
        out.Close();
    }
    copy.sha256 = sha.HexDigest();
    if (!name.empty()) {
        g_keptBytes += copy.bytes;
    }
    return copy;
}

std::vector<std::string> CheckedKeptFiles(const std::string& name, const std::string& sha256) {
    if (!IsKeptCopyName(name)) {
        throw Error("Nieprawidłowa nazwa zachowanej kopii [" + name + "]: nie zostanie wysłana");
    }
    const std::string dir = KeptCopyDir(name);
    const std::vector<std::string> files = Sorted(ListJobFiles(dir));
    Sha256 sha;
    for (const std::string& file : files) {
        Pass(dir + file, sha, nullptr);
    }
    // An empty folder is refused outright, so a copy with no files is never sent.
    if (files.empty() || sha.HexDigest() != sha256) {
        throw Error("Zachowana kopia " + name + " różni się od wysłanej (SHA-256 " + sha256 +
                    "): nie zostanie wysłana");
    }
    return files;
}

void DropKeptCopy(const std::string& name) {
    if (!IsKeptCopyName(name)) {
        return;
    }
    std::error_code ignored;
    fs::remove_all(KeptCopyDir(name), ignored);
}

std::int64_t KeptBytes() {
    return g_keptBytes.load();
}

PruneResult PruneArchive(int days, const std::function<bool()>& goOn) {
    PruneResult result;
    const std::string root = GetArchiveDir();
    // A day folder is kept while it is one of the last `days` days, today included.
    const std::string oldestKept =
        days > 0 ? DayName(std::time(nullptr) - static_cast<std::time_t>(days - 1) * 86400)
                 : "99999999";
    std::error_code error;
    std::vector<std::string> dayFolders;
    // A listing error ends the walk quietly, and folders not named as days are never touched.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsDayName(name) && it->is_directory(error)) {
            dayFolders.push_back(name);
        }
    }
    std::sort(dayFolders.begin(), dayFolders.end());
    for (const std::string& day : dayFolders) {
        const bool drop = day < oldestKept;
        // Deepest entries first, so a folder is empty when its turn comes.
        std::vector<fs::path> entries;
        for (fs::recursive_directory_iterator it(root + day, error), end; !error && it != end;
             it.increment(error)) {
            // The walk reads the disk as well: it yields like the removals.
            if (!goOn()) {
                return result;
            }
            if (drop) {
                entries.push_back(it->path());
            } else if (it->is_regular_file(error)) {
                result.keptBytes += static_cast<std::int64_t>(it->file_size(error));
            }
        }
        if (!drop) {
            continue;
        }
        entries.push_back(root + day);
        std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
            // A child's path is always longer than its parent's, so taking the longest first
            // removes files and inner folders before the folders that hold them.
            return a.native().size() > b.native().size();
        });
        for (const fs::path& entry : entries) {
            if (!goOn()) {
                return result;
            }
            struct stat info {};
            // lstat before the removal tells whether a file was removed and how big it was;
            // removed folders are not counted.
            const bool file = ::lstat(entry.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
            if (::remove(entry.c_str()) != 0) {
                LogError("ARCHIVE",
                         "Nie można usunąć " + entry.string() + ": " + SystemErrorText());
                // A file that stays makes each enclosing folder's removal fail too, and each
                // failure is logged in turn.
                continue;
            }
            if (file) {
                ++result.removedFiles;
                result.removedBytes += info.st_size;
            }
        }
    }
    // Reached only when goOn never said stop. An early return leaves finished false and
    // g_keptBytes as it was.
    result.finished = true;
    g_keptBytes = result.keptBytes;
    return result;
}

}  // namespace zz
