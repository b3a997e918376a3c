#pragma once
// The generation step's entry points. Each runs the job's generator in the
// generator child process (zavuzada-generator), so that a plugin or script
// that crashes or exits fails its job and leaves the server running.
//
// The child is found through $ZAVUZADA_GENERATOR, else next to the running
// program, else in GetAppDir(), else where the build put it.
#include <chrono>
#include <optional>
#include <string>

#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

// A module's plugin is native when its name contains "dll" (names of
// existing module rows) or ends in ".so"; a script when it is not native and
// contains "php". Both tests are case-sensitive.
bool IsNativePluginName(const std::string& plugName);
bool IsScriptPluginName(const std::string& plugName);

// Native, Script, or none for a name that is neither.
std::optional<GeneratorKind> GeneratorKindOf(const std::string& plugName);

// Gets the generator child of plugName's kind ready in the background (the
// PHP runtime loaded for a script, the plugin's library for a native
// plugin), e.g. while the job's document loads, so that the generation does
// not wait for it. Never throws; a name of no kind does nothing.
void PrepareGenerator(const std::string& plugName);

// generatortimeout of config.ini: the time limit of each run (0: none).
std::chrono::seconds ConfiguredGeneratorTimeout();

// The native plugin plugins/ + plugName: GenerateDoc is called with the
// record; on return the record holds every fixed field as the plugin left it
// (JobInfo, SendKind, PluginError...). Throws zz::Error: the plugin's
// PluginErrorMsg, "Błąd ładowania biblioteki NAME=[...]", or a message naming
// the plugin and the time limit, or the signal or exit code of a child that
// ended without a result.
void RunDllPlugin(TGenerateInfo& info, const std::string& plugName);

// The PHP script plugins/ + plugName with the job's variables and the
// exchange variables. Throws zz::Error with the script's error text.
void RunScriptPlugin(TGenerateInfo& info, const std::string& plugName);

// One generator run as its caller sets it up, also outside a job (a dry run
// into a folder of the caller's choice).
struct GeneratorRun {
    GeneratorKind kind = GeneratorKind::Native;
    std::string plugName;
    // Where the generator writes: an existing folder, a full path ending
    // with '/'. It becomes the record's Dir.
    std::string targetDir;
    // Folders and database location, e.g. GeneratorEnvironment::ForJob.
    GeneratorEnvironment environment;
    std::chrono::seconds timeout = std::chrono::seconds::zero();  // 0: none
};

// Stores run.targetDir in info.Dir and runs the generator in the child;
// its log lines go to log. Throws zz::Error like RunDllPlugin and
// RunScriptPlugin, and when targetDir does not end with '/' or is longer
// than Dir holds (255 Windows-1250 characters).
void RunGenerator(TGenerateInfo& info, const GeneratorRun& run, IGeneratorLog& log);

}  // namespace zz
