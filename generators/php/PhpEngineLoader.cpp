#include <dlfcn.h>

#include <filesystem>

#include "base/Error.h"
#include "generators/php/PhpEngine.h"

namespace zz {

namespace {

struct LoadedModule {
    ZzCreatePhpEngineProc create = nullptr;
    std::string failure;  // the loader's reasons when create is null
};

// The module next to the running program (the generator child), else where
// the build put it. It stays loaded for the rest of the process. It is
// loaded RTLD_GLOBAL, together with the PHP runtime it needs: extensions
// that php.ini names are libraries that take the runtime's symbols from the
// global scope, and fail with "undefined symbol" without it.
LoadedModule LoadModule() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::vector<std::string> candidates;
    if (!error) {
        candidates.push_back((self.parent_path() / kPhpModuleFileName).string());
    }
#ifdef ZAVUZADA_PHP_MODULE_BUILD_PATH
    candidates.push_back(ZAVUZADA_PHP_MODULE_BUILD_PATH);
#endif
    LoadedModule loaded;
    for (const auto& path : candidates) {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (module == nullptr) {
            const char* reason = dlerror();
            loaded.failure = reason != nullptr ? reason : path;
            continue;
        }
        loaded.create = reinterpret_cast<ZzCreatePhpEngineProc>(dlsym(module, "ZzCreatePhpEngine"));
        if (loaded.create != nullptr) {
            return loaded;
        }
        loaded.failure = path + ": brak funkcji ZzCreatePhpEngine";
    }
    return loaded;
}

const LoadedModule& Module() {
    static const LoadedModule module = LoadModule();
    return module;
}

}  // namespace

void LoadPhpEngineModule() {
    Module();
}

std::unique_ptr<PhpEngine> CreatePhpEngine(PhpEngineSettings settings) {
    const LoadedModule& module = Module();
    if (module.create == nullptr) {
        throw Error(std::string(kPhpEngineLoadError) + ": " + module.failure);
    }
    return std::unique_ptr<PhpEngine>(module.create(&settings));
}

}  // namespace zz
