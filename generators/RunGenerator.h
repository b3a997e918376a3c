#pragma once
// Runs a generator in the calling process. The generator child does this for
// each job; the server itself goes through RunDllPlugin / RunScriptPlugin of
// Generators.h, which run it in the child.
#include <string>

#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

// Throws zz::Error with the generator's message.
void RunGeneratorHere(GeneratorKind kind, TGenerateInfo& info, const std::string& plugName,
                      const GeneratorEnvironment& environment, IGeneratorLog& log);

}  // namespace zz
