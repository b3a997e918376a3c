#pragma once
// The script plugin runner: a fresh PHP engine per job, the job's data as
// server variables, the script's errors collected, the engine shut down.
#include <string>

#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

// Runs pluginsDir + plugName for the record. Warnings go to log as
// "PHP WARNING" error lines; errors fail the run with "Ln: <line>: <message>"
// of the last one. Throws zz::Error.
void RunScriptPluginHere(const TGenerateInfo& info, const std::string& plugName,
                         const GeneratorEnvironment& environment, IGeneratorLog& log);

}  // namespace zz
