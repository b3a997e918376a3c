#include "generators/native/NativePlugin.h"

#include <dlfcn.h>

#include "base/Encoding.h"
#include "base/Error.h"

namespace zz {

bool IsPlainPluginName(const std::string& plugName) {
    return !plugName.empty() && plugName != "." && plugName != ".." &&
           plugName.find('/') == std::string::npos && plugName.find('\0') == std::string::npos;
}

TNativePlugin::TNativePlugin(std::string pluginsDir) : pluginsDir_(std::move(pluginsDir)) {}

TNativePlugin::~TNativePlugin() {
    UnloadDLL();
}

void TNativePlugin::LoadDLL(const std::string& plugName) {
    if (handle_ != nullptr) {
        throw Error("Należy użyć UnloadDLL przed LoadDLL");
    }
    const std::string loadError = "Błąd ładowania biblioteki NAME=[" + plugName + "]";
    // The name comes from the database: never let it reach outside the folder.
    if (!IsPlainPluginName(plugName)) {
        throw Error(loadError);
    }
    const std::string path = pluginsDir_ + plugName;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        throw Error(loadError);
    }
    entry_ = reinterpret_cast<TGenerateDocProc>(dlsym(handle_, "GenerateDoc"));
    if (entry_ == nullptr) {
        UnloadDLL();
        throw Error("Biblioteka NAME=[" + plugName + "] nie udostępnia funkcji GenerateDoc");
    }
}

void TNativePlugin::UnloadDLL() {
    entry_ = nullptr;
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void TNativePlugin::RunDllPlugin(TGenerateInfo& info, const std::string& plugName) {
    struct Unload {
        TNativePlugin& plugin;
        ~Unload() { plugin.UnloadDLL(); }
    } unload{*this};
    LoadDLL(plugName);
    entry_(&info);
    if (info.PluginError != 0) {
        throw Error(PluginErrorText(info));
    }
}

std::string PluginErrorText(const TGenerateInfo& info) {
    const auto* text = info.PluginErrorMsg;
    return FromCp1250(std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
}

}  // namespace zz
