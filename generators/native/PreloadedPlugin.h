#pragma once
// A native plugin library that a warm generator child loaded ahead of its
// job, with the identity of the file it came from. The job runs on it only
// when the job names the same library and that file is still the one that
// was loaded; anything else (another plugin, a file replaced or removed
// since, a load that failed) is for a child that loads the library at the
// job, as if nothing had been loaded ahead.
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

#include "generators/native/NativePlugin.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

// What tells one file at a path from another put there later.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& other) const;
};

// The identity of the file at path now; none when there is none.
std::optional<FileIdentity> FileIdentityOf(const std::string& path);

class PreloadedPlugin {
public:
    // Loads the library as TNativePlugin::LoadDLL does (the same name check
    // and path); a failure is only remembered. Never throws.
    PreloadedPlugin(std::string pluginsDir, std::string plugName);
    PreloadedPlugin(const PreloadedPlugin&) = delete;
    PreloadedPlugin& operator=(const PreloadedPlugin&) = delete;

    // Whether a job of plugName from pluginsDir may run on this library.
    bool Serves(const std::string& pluginsDir, const std::string& plugName) const;

    // TNativePlugin::RunLoaded: the call, the checks, the release.
    void Run(TGenerateInfo& info) { plugin_.RunLoaded(info); }

private:
    std::string pluginsDir_;
    std::string plugName_;
    TNativePlugin plugin_;
    // Set only when the library loaded and its file was the same before
    // and after the load.
    std::optional<FileIdentity> loaded_;
};

}  // namespace zz
