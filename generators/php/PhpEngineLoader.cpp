#include <dlfcn.h>

#include <filesystem>

#include "generators/php/PhpEngine.h"

namespace zz {

namespace {

// The module next to the running program (the generator child), else where
// the build put it. It stays loaded for the rest of the process.
ZzCreatePhpEngineProc LoadModule() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::vector<std::string> candidates;
    if (!error) {
        candidates.push_back((self.parent_path() / kPhpModuleFileName).string());
    }
#ifdef ZAVUZADA_PHP_MODULE_BUILD_PATH
    candidates.push_back(ZAVUZADA_PHP_MODULE_BUILD_PATH);
#endif
    for (const auto& path : candidates) {
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (auto create =
                    reinterpret_cast<ZzCreatePhpEngineProc>(dlsym(module, "ZzCreatePhpEngine"))) {
                return create;
            }
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<PhpEngine> CreatePhpEngine(PhpEngineSettings settings) {
    static const ZzCreatePhpEngineProc create = LoadModule();
    if (create == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<PhpEngine>(create(&settings));
}

}  // namespace zz
