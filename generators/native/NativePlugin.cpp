#include "generators/native/NativePlugin.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>

#include "base/Encoding.h"
#include "base/Error.h"

namespace zz {

namespace {

// The type (demangled) and, for a std::exception, the message of the
// exception being handled.
std::string DescribeCurrentException() {
    std::string type = "nieznanego typu";
    if (const std::type_info* info = abi::__cxa_current_exception_type()) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(info->name(), nullptr, nullptr, &status), std::free);
        type = status == 0 && name ? name.get() : info->name();
    }
    try {
        throw;
    } catch (const std::exception& error) {
        return type + ": " + FromCp1250(error.what());  // a plugin's text
    } catch (...) {
        return type;
    }
}

}  // namespace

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
    // The name comes from the database: never let it reach outside the folder.
    if (!IsPlainPluginName(plugName)) {
        throw PluginLoadError(plugName, "");
    }
    const std::string path = LibraryPath(plugName);
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // The loader's reason: a missing file, a wrong format, the undefined
        // symbol that stops the library from loading.
        const char* reason = dlerror();
        throw PluginLoadError(plugName, reason != nullptr ? reason : "");
    }
    entry_ = reinterpret_cast<TGenerateDocProc>(dlsym(handle_, "GenerateDoc"));
    if (entry_ == nullptr) {
        UnloadDLL();
        throw Error("Biblioteka NAME=[" + plugName + "] nie udostępnia funkcji GenerateDoc");
    }
    plugName_ = plugName;
}

void TNativePlugin::UnloadDLL() {
    entry_ = nullptr;
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void TNativePlugin::RunDllPlugin(TGenerateInfo& info, const std::string& plugName) {
    try {
        LoadDLL(plugName);
    } catch (const Error&) {
        UnloadDLL();  // also one loaded before, as after any failed run
        throw;
    }
    RunLoaded(info);
}

void TNativePlugin::RunLoaded(TGenerateInfo& info) {
    struct Unload {
        TNativePlugin& plugin;
        ~Unload() { plugin.UnloadDLL(); }
    } unload{*this};
    if (entry_ == nullptr) {
        throw Error("Należy użyć LoadDLL przed wywołaniem wtyczki");
    }
    const std::string plugName = plugName_;
    // An exception thrown by the plugin is read and destroyed here, while its
    // type and code are still loaded; only then is the library released.
    std::optional<std::string> thrown;
    try {
        entry_(&info);
    } catch (...) {
        thrown = "Wtyczka NAME=[" + plugName + "] zgłosiła wyjątek " + DescribeCurrentException();
    }
    if (thrown) {
        throw Error(*thrown);
    }
    if (info.PluginError != 0) {
        throw Error(PluginErrorText(info));
    }
}

std::string PluginErrorText(const TGenerateInfo& info) {
    const auto* text = info.PluginErrorMsg;
    return FromCp1250(std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
}

}  // namespace zz
