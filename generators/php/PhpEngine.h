#pragma once
// One embedded PHP engine (the embed SAPI). The runtime lives in a module of
// its own (zavuzada-php.so, next to the generator child), loaded only for
// script jobs, so that native plugins start without the PHP runtime. PHP
// keeps its state in process globals: at most one engine runs per process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "generators/ScriptVariables.h"

namespace zz {

struct PhpEngineSettings {
    // Folder searched for php.ini (and, by extension_dir there, extensions).
    std::string iniDir;
    // Every error of the engine once started, and every warning and notice
    // that the script's error_reporting (and the @ operator) lets through:
    // the PHP level (E_* bit), the message as PHP gives it and the line.
    std::function<void(int level, const std::string& message, std::uint32_t line)> onError;
    // Messages the engine logs: error_log() without a destination, and the
    // errors and warnings of the engine's start (an extension that does not
    // load), which come before the error callback can be set.
    std::function<void(const std::string& text)> onLog;
};

// The PHP levels that end a script: E_ERROR, E_PARSE, E_CORE_ERROR,
// E_COMPILE_ERROR, E_USER_ERROR.
inline constexpr int kPhpErrorLevels = 1 | 4 | 16 | 64 | 256;

class PhpEngine {
public:
    virtual ~PhpEngine() = default;  // shuts the engine down when still running

    // Starts the runtime ahead of the job: php.ini read, extensions loaded
    // and started. Nothing of a script runs in it; Start then gives the job
    // a request of its own. Errors show up at Start (Running() false).
    virtual void Prepare() = 0;

    // Starts the runtime (unless prepared) and the job's request; Running()
    // tells whether it came up.
    virtual void Start() = 0;
    virtual bool Running() const = 0;

    // Runs one script file with the variables registered as server variables
    // ($_SERVER). Output of the script is discarded.
    virtual void RunFile(const std::string& path, const TScriptVariables& variables) = 0;

    // Never throws.
    virtual void Shutdown() = 0;

    static bool IsErrorLevel(int level) {
        return level != 0 && (level & ~kPhpErrorLevels) == 0 && (level & (level - 1)) == 0;
    }
};

inline constexpr const char* kPhpEngineLoadError = "Błąd ładowania silnika PHP";

// A new engine, not started. Throws zz::Error with kPhpEngineLoadError and
// the loader's reason when the PHP module cannot be loaded.
std::unique_ptr<PhpEngine> CreatePhpEngine(PhpEngineSettings settings);

// Loads the module now, once per process, without starting an engine: a
// process that forks script children loads it for them. Never throws: a
// module that does not load fails CreatePhpEngine as before.
void LoadPhpEngineModule();

// File name of the module, and the symbol it exports.
inline constexpr const char* kPhpModuleFileName = "zavuzada-php.so";
extern "C" {
using ZzCreatePhpEngineProc = PhpEngine* (*)(PhpEngineSettings* settings);
}

}  // namespace zz
