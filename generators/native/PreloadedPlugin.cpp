/*
 * Loads a native plugin library ahead of its job and later decides whether the job may use it. The
 * constructor stats the library file, loads it through TNativePlugin, then stats it again, and
 * keeps the identity only when both stats agree. Serves then requires the same folder and name and
 * a file whose identity still equals the one kept.
 */
#include "generators/native/PreloadedPlugin.h"

#include <sys/stat.h>

#include "base/Error.h"

namespace zz {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// The change time is compared too, so a file rewritten in place with the same size and a restored
// modification time still counts as a different file.
bool FileIdentity::operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

std::optional<FileIdentity> FileIdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

PreloadedPlugin::PreloadedPlugin(std::string pluginsDir, std::string plugName)
    : pluginsDir_(std::move(pluginsDir)), plugName_(std::move(plugName)), plugin_(pluginsDir_) {
    if (!IsPlainPluginName(plugName_)) {
        return;  // LoadDLL refuses it; the job reports that
    }
    // A file replaced while it loads leaves no identity to trust.
    const std::string path = plugin_.LibraryPath(plugName_);
    const auto before = FileIdentityOf(path);
    try {
        plugin_.LoadDLL(plugName_);
    } catch (const Error&) {
        return;  // the job loads it again and reports why it fails
    }
    // With no file at the first stat, or any difference between the two stats, loaded_ stays
    // empty, so Serves always answers false and the job loads the library itself.
    if (const auto after = FileIdentityOf(path); before && after && *before == *after) {
        loaded_ = after;
    }
}

bool PreloadedPlugin::Serves(const std::string& pluginsDir, const std::string& plugName) const {
    if (!loaded_ || pluginsDir != pluginsDir_ || plugName != plugName_) {
        return false;
    }
    // A file removed since the load fails stat and gives nullopt, so the answer is false.
    const auto now = FileIdentityOf(plugin_.LibraryPath(plugName_));
    return now && *now == *loaded_;
}

}  // namespace zz
