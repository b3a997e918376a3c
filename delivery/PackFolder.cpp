#include "delivery/PackFolder.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "base/JobFiles.h"
#include "base/WorkDirs.h"

namespace zz {
namespace {

constexpr int kDeflateLevel = 6;  // zlib's normal level

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

std::string ZipText(zip_t* archive) {
    return zip_strerror(archive);
}

// Names beginning with a dot are this platform's hidden files.
bool IsPackable(const std::string& name, const std::string& archive) {
    return name != archive && !name.empty() && name[0] != '.';
}

// The archive file exists, empty, from here on, as a writer that creates its
// file up front leaves it.
void CreateEmptyFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Error("Nie można utworzyć pliku " + path + ": " + std::strerror(errno));
    ::close(fd);
}

ZipPtr OpenArchive(const std::string& path, int flags) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), flags, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Error(text);
    }
    return ZipPtr(archive);
}

// Closes the archive (writing it); the pointer is released either way.
void CloseArchive(ZipPtr& archive) {
    if (zip_close(archive.get()) != 0)
        throw Error(ZipText(archive.get()));
    archive.release();
}

// Deflated entries that came out larger than their file are stored instead.
void StoreWhereDeflateDidNotHelp(const std::string& path) {
    ZipPtr archive = OpenArchive(path, 0);
    bool changed = false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
            throw Error(ZipText(archive.get()));
        if (st.comp_method != ZIP_CM_STORE && st.comp_size > st.size) {
            if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(i), ZIP_CM_STORE,
                                         0) != 0)
                throw Error(ZipText(archive.get()));
            changed = true;
        }
    }
    if (changed)
        CloseArchive(archive);
}

std::string EntryName(const std::string& fileName) {
    const bool utf8 =
        g_utf8_validate(fileName.data(), static_cast<gssize>(fileName.size()), nullptr);
    return utf8 ? fileName : FromCp1250(fileName);
}

void WriteArchive(const std::string& folder, const std::string& name) {
    const std::string path = folder + name;
    CreateEmptyFile(path);
    ZipPtr archive = OpenArchive(path, ZIP_CREATE | ZIP_TRUNCATE);
    std::size_t added = 0;
    // Regular files of the folder only: a link or a device fails the packing.
    for (const std::string& file : ListJobFiles(folder)) {
        if (!IsPackable(file, name))
            continue;
        JobFile opened = OpenJobFile(folder + file);
        const bool empty = opened.Size() == 0;
        std::FILE* stream = ::fdopen(opened.Get(), "rb");
        if (!stream)
            throw Error("Nie można otworzyć pliku " + folder + file + ": " + std::strerror(errno));
        opened.Release();
        // The archive owns the stream from here, also when adding fails.
        zip_source_t* data = zip_source_filep(archive.get(), stream, 0, -1);
        if (!data) {
            std::fclose(stream);
            throw Error(ZipText(archive.get()));
        }
        // Entry names are UTF-8 with the flag that says so; names written by
        // a Windows-1250 generator are converted.
        const std::string entry = EntryName(file);
        const zip_int64_t index =
            zip_file_add(archive.get(), entry.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            throw Error(ZipText(archive.get()));
        }
        const zip_int32_t method = empty ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), method,
                                     empty ? 0 : kDeflateLevel) != 0)
            throw Error(ZipText(archive.get()));
        ++added;
    }
    if (added == 0)
        return;  // nothing to write: the file stays at 0 bytes
    CloseArchive(archive);
    StoreWhereDeflateDidNotHelp(path);
}

void CheckNotEmpty(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw Error("Nie można otworzyć pliku " + path + ": " + std::strerror(errno));
    if (st.st_size == 0)
        throw Error("archiwum zip o wielkości 0B");
}

}  // namespace

std::time_t NextArchiveSecond(std::time_t& last, const std::function<std::time_t()>& clock) {
    for (;;) {
        const std::time_t now = clock();
        if (now > last)
            return last = now;
        if (now < last)
            return ++last;  // the clock went back: no waiting for it to catch up
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

// The second of a new archive. Archives of two jobs packed within one second
// would carry the same name and overwrite each other on an FTP server, so a
// second is never handed out twice.
std::time_t NextArchiveTime() {
    static std::mutex lock;
    static std::time_t last = 0;
    std::lock_guard<std::mutex> guard(lock);
    return NextArchiveSecond(last, [] { return std::time(nullptr); });
}

}  // namespace

std::string ArchiveName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    return std::string("Dokumenty_") + stamp + ".zip";
}

void PackFolder(const std::string& folder) {
    AddLog("Pakowanie folderu " + folder, 'L');
    const std::string name = ArchiveName(NextArchiveTime());
    try {
        WriteArchive(folder, name);
        CheckNotEmpty(folder + name);
    } catch (const std::exception& e) {
        LogError("TExportJob", std::string("Błąd pakowania folderu ") + e.what());
        throw Error(e.what());
    }
    LogOk("Folder spakowany poprawnie");
    for (const std::string& file : ListFiles(folder, "*")) {
        if (file != name)
            ::unlink((folder + file).c_str());  // a file that stays is no failure
    }
}

}  // namespace zz
