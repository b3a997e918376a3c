/*
 * Resolves the program's folders and manages per-job working folders under TMP. When
 * $ZAVUZADA_HOME is set, it stands in for every folder; otherwise the executable's folder and the
 * layout read once from beside it decide. CreateGenDir makes a new randomly named folder in TMP.
 * DeleteTree removes a tree bottom-up through unlink and rmdir calls that tests can replace,
 * listing entries without following links. YmdToDate turns eight digits into a day count from a
 * fixed zero day.
 */
#include "base/WorkDirs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "base/FolderLayout.h"
#include "base/Wildcard.h"
#include "base/WorkDirsTesting.h"

namespace zz {
namespace {

// Limit on a working folder path in CP1250 characters, counted with its slash; CreateGenDirWith
// rejects 255 and more.
constexpr std::size_t kGenDirLimit = 255;  // the Dir field of TGenerateInfo

// The replacements are loaded on every removal, so a swap takes effect at the next call.
std::atomic<workdirs_testing::RemoveCall> g_removeFile{nullptr};
std::atomic<workdirs_testing::RemoveCall> g_removeFolder{nullptr};

int RemoveFile(const char* path) {
    const auto call = g_removeFile.load();
    return call != nullptr ? call(path) : ::unlink(path);
}

int RemoveFolder(const char* path) {
    const auto call = g_removeFolder.load();
    return call != nullptr ? call(path) : ::rmdir(path);
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

// Uses lstat, so a symbolic link counts as existing even when its target does not.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Entries of a folder in the order the file system returns them. Symbolic
// links count as files and are never followed, so a deletion cannot wander
// out of the tree.
std::vector<std::string> ListEntries(const std::string& folder, const std::string& mask,
                                     bool folders) {
    std::vector<std::string> names;
    const std::string dir = WithSlash(folder);
    // closedir runs on every return; a folder that cannot be opened lists nothing.
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), ::closedir);
    if (!handle) {
        return names;
    }
    while (const dirent* entry = ::readdir(handle.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // A link has d_type DT_LNK, so a link to a folder lands among the files.
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems leave d_type unknown; lstat then decides, again without following a
        // link.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isDir = ::lstat((dir + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir == folders && MatchesMask(name, mask)) {
            names.push_back(name);
        }
    }
    return names;
}

char RandomHexChar() {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // One generator per thread, seeded once from random_device and the clock, so threads never
    // share its state.
    thread_local std::mt19937 generator([] {
        std::random_device device;
        const auto clock = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        std::seed_seq seed{device(), device(), static_cast<unsigned>(clock),
                           static_cast<unsigned>(clock >> 32)};
        return std::mt19937(seed);
    }());
    std::uniform_int_distribution<int> pick(0, 15);
    return kHex[pick(generator)];
}

// The folder of $ZAVUZADA_HOME, which holds everything; empty when not set.
std::string HomeFolder() {
    const char* home = std::getenv("ZAVUZADA_HOME");
    return home != nullptr && *home != '\0' ? WithSlash(home) : std::string();
}

std::string ExecutableDir() {
    std::string exe(4096, '\0');
    // readlink does not terminate its text, so its length n cuts the buffer; when it fails, the
    // current folder is used.
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0) {
        return "./";
    }
    exe.resize(static_cast<std::size_t>(n));
    // Keeps everything up to and including the last slash, so "/a/b/server" gives "/a/b/".
    return exe.substr(0, exe.rfind('/') + 1);
}

// Read once: the executable and the file beside it stay for the process's life.
const FolderLayout& InstalledLayout() {
    // A function-local static, initialised once even when the first calls are concurrent.
    static const FolderLayout layout = ReadFolderLayout(ExecutableDir());
    return layout;
}

}  // namespace

// stat follows links, unlike Exists and ListEntries.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetAppDir() {
    const std::string home = HomeFolder();
    return home.empty() ? ExecutableDir() : home;
}

std::string GetConfigDir() {
    const std::string home = HomeFolder();
    return home.empty() ? InstalledLayout().config : home;
}

std::string GetDataDir() {
    const std::string home = HomeFolder();
    return home.empty() ? InstalledLayout().data : home;
}

std::string GetPluginsDir() {
    return GetAppDir() + "plugins/";
}

std::string GetPhpDir() {
    return GetAppDir() + "php/";
}

std::string GetTmpDir() {
    const std::string path = GetDataDir() + "TMP/";
    // TMP is made again whenever it is missing, so a call after RemoveTmp brings it back; mkdir's
    // result is not checked.
    if (!IsFolder(path)) {
        // A failure shows up with the first user of the folder.
        ::mkdir(path.c_str(), 0777);
    }
    return path;
}

std::string workdirs_testing::CreateGenDirWith(const std::function<char()>& nextChar) {
    std::string name = GetTmpDir();
    do {
        // A clash lengthens the same name instead of starting a new one.
        for (int i = 0; i < 8; ++i) {
            // When the name exists, 8 more characters are appended, so a taken TMP/1A2B3C4D is
            // retried as TMP/1A2B3C4D followed by 8 new characters.
            name += nextChar();
        }
    } while (Exists(name));
    name += '/';
    // The length is counted after the slash is added, so a 254-character path passes and a
    // 255-character one throws.
    if (Cp1250Length(name) >= kGenDirLimit) {
        throw Error("GenDir wiekszy niż 255");
    }
    if (::mkdir(name.c_str(), 0777) != 0) {
        throw Error("Błąd tworzenia GenDir, Path=[" + name + "]");
    }
    return name;
}

std::string CreateGenDir() {
    return workdirs_testing::CreateGenDirWith(RandomHexChar);
}

void workdirs_testing::SetRemoveCalls(RemoveCall removeFile, RemoveCall removeFolder) {
    g_removeFile.store(removeFile);
    g_removeFolder.store(removeFolder);
}

void DeleteTree(const std::string& path) {
    const std::string dir = WithSlash(path);
    // Subfolders are emptied first, recursively, so each folder is empty when rmdir reaches it;
    // links are removed as files and never entered.
    for (const std::string& name : ListFolders(dir, "*")) {
        DeleteTree(dir + name + "/");
    }
    for (const std::string& name : ListFiles(dir, "*")) {
        // Stops at the first failure; what was already removed stays removed.
        if (RemoveFile((dir + name).c_str()) != 0) {
            throw Error("Błąd usuwania " + dir + name);
        }
    }
    if (RemoveFolder(dir.c_str()) != 0) {
        throw Error("Błąd usuwania " + dir + ", " + SystemErrorText());
    }
}

void RemoveTmp() {
    try {
        DeleteTree(GetTmpDir());
    } catch (const std::exception& e) {
        // DeleteTree's message is logged under "RemoveTmp" instead of reaching the caller.
        LogError("RemoveTmp", e.what());
    }
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) {
    return ListEntries(folder, mask, false);
}

std::vector<std::string> ListFolders(const std::string& folder, const std::string& mask) {
    return ListEntries(folder, mask, true);
}

std::string SystemErrorText() {
    char buf[512];
    // GNU strerror_r returns the text, which may or may not be in buf.
    const char* text = ::strerror_r(errno, buf, sizeof buf);
    return std::string(text).substr(0, sizeof buf - 1);
}

double YmdToDate(const std::string& text) {
    if (text.empty()) {
        return 0.0;
    }
    // The length is counted in CP1250 characters; the digit checks below then work on the
    // converted bytes.
    if (Cp1250Length(text) != 8) {
        throw Error("Błąd konwersji [" + text + "] na TDateTime.");
    }
    auto fail = [&text](const std::string& why) {
        return Error("Błąd konwersji [" + text + "] na TDateTime: " + why);
    };
    const std::string bytes = ToCp1250(text);
    auto number = [&](std::size_t pos, std::size_t len) {
        int value = 0;
        for (std::size_t i = pos; i < pos + len; ++i) {
            if (bytes[i] < '0' || bytes[i] > '9') {
                throw fail("'" + FromCp1250(bytes.substr(pos, len)) +
                           "' nie jest poprawną liczbą całkowitą");
            }
            // Only the digits 0 to 9 are taken, with no sign or spaces, so "0a" fails and the
            // message names it.
            value = value * 10 + (bytes[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(4, 2);
    const int day = number(6, 2);
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    // date.ok() rejects a month 13 or a February 30. Year 0 would pass ok(), so it is rejected
    // separately.
    if (year < 1 || !date.ok()) {
        throw fail("niepoprawna data");
    }
    constexpr year_month_day kZero{std::chrono::year{1899}, December, std::chrono::day{30}};
    // Counts days from the zero day, so the day after it gives 1 and the day before it gives -1.
    return static_cast<double>((sys_days{date} - sys_days{kZero}).count());
}

}  // namespace zz
