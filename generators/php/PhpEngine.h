#pragma once
// One embedded PHP engine (the embed SAPI). PHP keeps its state in process
// globals, so at most one engine exists per process at a time; the generator
// child starts one per job and ends with the job.
#include <cstdint>
#include <functional>
#include <string>

#include "generators/ScriptVariables.h"

namespace zz {

struct PhpEngineSettings {
    // Folder searched for php.ini (and, by extension_dir there, extensions).
    std::string iniDir;
    // Every error, warning and notice of the engine once started: the PHP
    // level (E_* bit), the message as PHP gives it and the line.
    std::function<void(int level, const std::string& message, std::uint32_t line)> onError;
    // Messages the engine logs (error_log() without a destination).
    std::function<void(const std::string& text)> onLog;
};

class PhpEngine {
public:
    explicit PhpEngine(PhpEngineSettings settings);
    ~PhpEngine();  // shuts the engine down when still running
    PhpEngine(const PhpEngine&) = delete;
    PhpEngine& operator=(const PhpEngine&) = delete;

    // Starts the runtime; Running() tells whether it came up.
    void Start();
    bool Running() const { return running_; }

    // Runs one script file with the variables registered as server variables
    // ($_SERVER). Output of the script is discarded.
    void RunFile(const std::string& path, const TScriptVariables& variables);

    // Never throws.
    void Shutdown();

    // The PHP levels that end a script: E_ERROR, E_PARSE, E_CORE_ERROR,
    // E_COMPILE_ERROR, E_USER_ERROR.
    static bool IsErrorLevel(int level);

private:
    PhpEngineSettings settings_;
    bool running_ = false;
    std::string iniDirBuffer_;  // the SAPI keeps a char* into it
};

}  // namespace zz
