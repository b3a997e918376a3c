#pragma once
// Runs a generator in the calling process. The generator child does this for
// each job; the server itself goes through RunDllPlugin / RunScriptPlugin of
// Generators.h, which run it in the child.
#include <string>

#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

class ScriptRunner;

// A script runs on prepared when given (a runner made ready before the job),
// else on a runner made now. Throws zz::Error with the generator's message.
void RunGeneratorHere(GeneratorKind kind, TGenerateInfo& info, const std::string& plugName,
                      const GeneratorEnvironment& environment, IGeneratorLog& log,
                      ScriptRunner* prepared = nullptr);

}  // namespace zz
