#pragma once
// The native plugin runner: one shared library of the plugins folder,
// loaded for one call of its GenerateDoc and released right after it.
#include <string>
#include <utility>

#include "base/Error.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

// "Błąd ładowania biblioteki NAME=[<PLUGNAME>]", the job's text as it always
// was, with the loader's own reason beside it for a log row of its own.
class PluginLoadError : public Error {
public:
    PluginLoadError(const std::string& plugName, std::string reason)
        : Error("Błąd ładowania biblioteki NAME=[" + plugName + "]"), reason_(std::move(reason)) {}
    // The loader's words (a missing file, a wrong format, an undefined
    // symbol); empty when the name itself was refused.
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// A plugin name is a plain file name of the plugins folder: no folder part.
bool IsPlainPluginName(const std::string& plugName);

class TNativePlugin {
public:
    explicit TNativePlugin(std::string pluginsDir);
    ~TNativePlugin();  // UnloadDLL
    TNativePlugin(const TNativePlugin&) = delete;
    TNativePlugin& operator=(const TNativePlugin&) = delete;

    // The file LoadDLL loads for plugName: pluginsDir + plugName.
    std::string LibraryPath(const std::string& plugName) const { return pluginsDir_ + plugName; }

    // Loads LibraryPath(plugName) and finds GenerateDoc; throws
    // PluginLoadError when the library does not load, zz::Error otherwise.
    void LoadDLL(const std::string& plugName);
    // Forgets the entry point and releases the library; never throws.
    void UnloadDLL();
    // LoadDLL, then RunLoaded. Throws like both.
    void RunDllPlugin(TGenerateInfo& info, const std::string& plugName);
    // GenerateDoc(&info) of the loaded library, the PluginError check,
    // UnloadDLL (also after a failure). Throws zz::Error with the plugin's
    // own message, or naming the type (and what()) of an exception
    // GenerateDoc threw.
    void RunLoaded(TGenerateInfo& info);

    bool Loaded() const { return handle_ != nullptr; }

private:
    std::string pluginsDir_;
    std::string plugName_;  // of the loaded library
    void* handle_ = nullptr;
    TGenerateDocProc entry_ = nullptr;
};

// The plugin's own failure text (PluginErrorMsg) as UTF-8.
std::string PluginErrorText(const TGenerateInfo& info);

}  // namespace zz
