#include "generators/RunGenerator.h"

#include "generators/native/NativePlugin.h"
#include "generators/php/ScriptPlugin.h"

namespace zz {

void RunGeneratorHere(GeneratorKind kind, TGenerateInfo& info, const std::string& plugName,
                      const GeneratorEnvironment& environment, IGeneratorLog& log,
                      ScriptRunner* prepared) {
    if (kind == GeneratorKind::Native) {
        TNativePlugin plugin(environment.pluginsDir);
        plugin.RunDllPlugin(info, plugName);
    } else if (prepared != nullptr) {
        prepared->Run(info, plugName, environment, log);
    } else {
        RunScriptPluginHere(info, plugName, environment, log);
    }
}

}  // namespace zz
