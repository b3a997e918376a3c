/*
 * Sorts plugin names into native and script kinds, and turns each generation request into a run of
 * the generator child. The job entry points build the job's environment with ForJob, take the
 * configured timeout and log to the event log. RunGenerator takes all of these from its caller and
 * first checks the target folder. PrepareGenerator only warms up a child with the folders, because
 * it has no job id yet.
 */
#include "generators/Generators.h"

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "documents/FieldKinds.h"
#include "generators/GeneratorEnvironment.h"
#include "generators/GeneratorLog.h"
#include "generators/child/GeneratorProcess.h"

namespace zz {

bool IsNativePluginName(const std::string& plugName) {
    return plugName.find("dll") != std::string::npos ||
           (plugName.size() >= 3 && plugName.compare(plugName.size() - 3, 3, ".so") == 0);
}

bool IsScriptPluginName(const std::string& plugName) {
    // A name that matches both tests, such as "dll.php", counts as native, because the native test
    // excludes it here.
    return !IsNativePluginName(plugName) && plugName.find("php") != std::string::npos;
}

std::optional<GeneratorKind> GeneratorKindOf(const std::string& plugName) {
    if (IsNativePluginName(plugName)) {
        return GeneratorKind::Native;
    }
    if (IsScriptPluginName(plugName)) {
        return GeneratorKind::Script;
    }
    return std::nullopt;
}

void PrepareGenerator(const std::string& plugName) {
    if (const auto kind = GeneratorKindOf(plugName)) {
        // All a child needs before its job: the folders, as the job's own
        // environment takes them.
        GeneratorEnvironment environment;
        environment.pluginsDir = GetPluginsDir();
        environment.phpDir = GetPhpDir();
        PrepareGeneratorChild(*kind, plugName, environment);
    }
}

std::chrono::seconds ConfiguredGeneratorTimeout() {
    return std::chrono::seconds(AppConfig().Values().generatortimeout);
}

void RunDllPlugin(TGenerateInfo& info, const std::string& plugName) {
    // ForJob runs on every call, so each job reads the configuration as it stands at that moment.
    RunInGeneratorChild(GeneratorKind::Native, info, plugName,
                        GeneratorEnvironment::ForJob(info.JobId), EventLogSink(),
                        ConfiguredGeneratorTimeout());
}

void RunScriptPlugin(TGenerateInfo& info, const std::string& plugName) {
    RunInGeneratorChild(GeneratorKind::Script, info, plugName,
                        GeneratorEnvironment::ForJob(info.JobId), EventLogSink(),
                        ConfiguredGeneratorTimeout());
}

void RunGenerator(TGenerateInfo& info, const GeneratorRun& run, IGeneratorLog& log) {
    const std::string dir = ToCp1250(run.targetDir);
    // The length is checked on the converted Windows-1250 bytes, which is the form stored in Dir,
    // and one byte of Dir is always left spare.
    if (dir.empty() || dir.back() != '/' || dir.size() > sizeof info.Dir - 1) {
        throw Error("Niepoprawny folder docelowy generatora: " + run.targetDir);
    }
    SetText(info.Dir, dir);
    RunInGeneratorChild(run.kind, info, run.plugName, run.environment, log, run.timeout);
}

}  // namespace zz
