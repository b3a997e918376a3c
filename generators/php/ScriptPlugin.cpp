#include "generators/php/ScriptPlugin.h"

#include <filesystem>

#include "base/Encoding.h"
#include "base/Error.h"
#include "documents/FieldKinds.h"
#include "generators/DokVariables.h"
#include "generators/ExchangeVariables.h"
#include "generators/native/NativePlugin.h"
#include "generators/php/PhpEngine.h"
#include "generators/php/PhpIni.h"

namespace zz {

void RunScriptPluginHere(const TGenerateInfo& info, const std::string& plugName,
                         const GeneratorEnvironment& environment, IGeneratorLog& log) {
    std::string scriptError;
    PhpEngineSettings settings;
    settings.iniDir = environment.phpDir;
    settings.onError = [&](int level, const std::string& message, std::uint32_t line) {
        const std::string text = "Ln: " + std::to_string(line) + ": " + FromCp1250(message);
        if (PhpEngine::IsErrorLevel(level)) {
            scriptError = text;  // the last error of the run is the one reported
        } else {
            log.Error("PHP WARNING", text);
        }
    };
    settings.onLog = [&](const std::string& text) { log.Add("PHP: " + FromCp1250(text), 'L'); };
    // Shut down in every case when it goes out of scope.
    const std::unique_ptr<PhpEngine> engine = CreatePhpEngine(std::move(settings));

    WritePhpIniExtensionDir(environment.phpDir);
    engine->Start();
    if (!engine->Running()) {
        throw Error(kPhpEngineLoadError);
    }

    const std::string script = environment.pluginsDir + plugName;

    TScriptVariables variables;
    SetScriptVariable(variables, "", "ZAVUZADA_PHP_PATH", ToCp1250(environment.phpDir));
    SetScriptVariable(variables, "", "GenerateInfo_Dir", std::string(TextOf(info.Dir)));
    ExportJobInfoVariables(variables, "JobInfo_", info.JobInfo);
    ExportDokVariables(variables, "ExDok_", info.ExDok);
    {
        TExportZEFO4EX exchange(variables, info, environment);
        exchange.SetExchangeVariables();
    }

    scriptError.clear();
    // The name comes from the database: a script outside the plugins folder
    // is never run.
    std::error_code error;
    if (!IsPlainPluginName(plugName) || !std::filesystem::is_regular_file(script, error)) {
        throw Error("File " + script + " does not exists");
    }
    engine->RunFile(script, variables);
    if (!scriptError.empty()) {
        throw Error(scriptError);
    }
}

}  // namespace zz
