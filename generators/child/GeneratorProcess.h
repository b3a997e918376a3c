#pragma once
// The server's side of the generator child: finds the executable, starts it
// for one job, forwards its log lines and takes back the record.
#include <chrono>
#include <string>

#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

class GeneratorChildPool;

// Environment variable naming the generator executable (tests use it).
inline constexpr const char* kGeneratorEnvVar = "ZAVUZADA_GENERATOR";
inline constexpr const char* kGeneratorFileName = "zavuzada-generator";

// $ZAVUZADA_GENERATOR, else the file next to the running program, else in
// GetAppDir(), else where the build put it. Throws zz::Error when none exists.
std::string GeneratorExecutable();

// Runs the generator of kind for the record in a child process of the pool
// (GeneratorChildPool::Shared() unless given): one started ahead and ready,
// that serves this job only. A native child that loaded the job's library
// ahead runs it only while its file is the one it loaded; otherwise the job
// runs in a child that loads the library now. Log lines of the run reach log as they come,
// cut and counted (BoundedLog). The first
// result ends the run: the child's process group is killed and the child
// reaped, whatever a plugin left running. A timeout above zero limits the
// whole run. On return the record holds every fixed field as the generator
// left it. Throws zz::Error with the generator's message, or with a message
// naming the plugin and the time limit, the refused data, or the signal or
// exit code of a child that ended without a result.
void RunInGeneratorChild(GeneratorKind kind, TGenerateInfo& info, const std::string& plugName,
                         const GeneratorEnvironment& environment, IGeneratorLog& log,
                         std::chrono::seconds timeout = std::chrono::seconds::zero());

void RunInGeneratorChild(GeneratorChildPool& pool, GeneratorKind kind, TGenerateInfo& info,
                         const std::string& plugName, const GeneratorEnvironment& environment,
                         IGeneratorLog& log,
                         std::chrono::seconds timeout = std::chrono::seconds::zero());

// Starts a child for a job of kind in the background, so that it is ready
// when the job's generation comes (e.g. while the job's document loads); a
// native child loads the job's plugin library (environment.pluginsDir +
// plugName) then too. Never throws.
void PrepareGeneratorChild(GeneratorKind kind, const std::string& plugName,
                           const GeneratorEnvironment& environment);

}  // namespace zz
