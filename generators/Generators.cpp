#include "generators/Generators.h"

#include "config/Config.h"
#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "generators/child/GeneratorProcess.h"

namespace zz {

bool IsNativePluginName(const std::string& plugName) {
    return plugName.find("dll") != std::string::npos ||
           (plugName.size() >= 3 && plugName.compare(plugName.size() - 3, 3, ".so") == 0);
}

bool IsScriptPluginName(const std::string& plugName) {
    return !IsNativePluginName(plugName) && plugName.find("php") != std::string::npos;
}

std::chrono::seconds ConfiguredGeneratorTimeout() {
    return std::chrono::seconds(AppConfig().Values().generatortimeout);
}

void RunDllPlugin(TGenerateInfo& info, const std::string& plugName) {
    RunInGeneratorChild(GeneratorKind::Native, info, plugName,
                        GeneratorEnvironment::ForJob(info.JobId), EventLogSink(),
                        ConfiguredGeneratorTimeout());
}

void RunScriptPlugin(TGenerateInfo& info, const std::string& plugName) {
    RunInGeneratorChild(GeneratorKind::Script, info, plugName,
                        GeneratorEnvironment::ForJob(info.JobId), EventLogSink(),
                        ConfiguredGeneratorTimeout());
}

}  // namespace zz
