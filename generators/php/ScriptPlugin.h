#pragma once
// The script plugin runner: a fresh PHP engine per job, the job's data as
// server variables, the script's errors collected, the engine shut down.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

class PhpEngine;

// One script job's PHP engine, made ready before the job is known: the
// module loaded, extension_dir written into php.ini and the runtime started
// for phpDir. A generator child started ahead of its job makes one while it
// waits, so that the job itself finds the runtime loaded. It runs one job.
class ScriptRunner {
public:
    // Never throws: what fails is reported by Run, as it would be without
    // the preparation.
    explicit ScriptRunner(std::string phpDir);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs environment.pluginsDir + plugName for the record. Warnings go to
    // log as "PHP WARNING" error lines, and the lines the runtime logged at
    // its start come first; errors fail the run with "Ln: <line>: <message>"
    // of the last one. A runner prepared for another php folder, or whose
    // php.ini changed since, starts the runtime again. Throws zz::Error.
    void Run(const TGenerateInfo& info, const std::string& plugName,
             const GeneratorEnvironment& environment, IGeneratorLog& log);

private:
    void Prepare();
    bool IniChanged() const;

    std::string phpDir_;
    std::unique_ptr<PhpEngine> engine_;
    std::string failure_;  // why the preparation failed
    struct stat ini_ {};   // php.ini as the runtime read it
    std::vector<std::string> startLog_;
    IGeneratorLog* log_ = nullptr;
    std::string scriptError_;
};

// A runner prepared and run at once, in the calling process.
void RunScriptPluginHere(const TGenerateInfo& info, const std::string& plugName,
                         const GeneratorEnvironment& environment, IGeneratorLog& log);

}  // namespace zz
