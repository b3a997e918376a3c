/*
 * Runs a generator in the current process: a native plugin through its loader, and a script
 * through either the prepared runner or a new one.
 */
#include "generators/RunGenerator.h"

#include "generators/native/NativePlugin.h"
#include "generators/php/ScriptPlugin.h"

namespace zz {

void RunGeneratorHere(GeneratorKind kind, TGenerateInfo& info, const std::string& plugName,
                      const GeneratorEnvironment& environment, IGeneratorLog& log,
                      ScriptRunner* prepared) {
    if (kind == GeneratorKind::Native) {
        TNativePlugin plugin(environment.pluginsDir);
        try {
            plugin.RunDllPlugin(info, plugName);
        } catch (const PluginLoadError& error) {
            // The job keeps the load error's own text; why it failed goes on a row.
            if (!error.Reason().empty()) {
                // With an empty reason no row is logged. The rethrow still passes the original
                // PluginLoadError on, unchanged, to the caller.
                log.Error("LoadDLL", "Biblioteka NAME=[" + plugName +
                                         "] nie została załadowana: " + error.Reason());
            }
            throw;
        }
    } else if (prepared != nullptr) {
        prepared->Run(info, plugName, environment, log);
    } else {
        RunScriptPluginHere(info, plugName, environment, log);
    }
}

}  // namespace zz
