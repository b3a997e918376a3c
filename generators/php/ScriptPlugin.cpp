/*
 * Prepares an embedded PHP engine for one script job and runs the job's script on it. Prepare
 * creates the engine through the loaded module, writes extension_dir into php.ini, records
 * php.ini's stat and starts the runtime, keeping any failure as text instead of throwing. Run
 * prepares again when the php folder differs or php.ini changed, then passes the buffered start-up
 * lines to the job's log. It starts a request, fills server variables from the record and runs the
 * script. The engine's callbacks reach the log and scriptError_ through this runner only while Run
 * is active.
 */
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

namespace {

// Unlike FileIdentity, the change time is not compared: device, inode, size and modification time
// decide.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

ScriptRunner::ScriptRunner(std::string phpDir) : phpDir_(std::move(phpDir)) {
    Prepare();
}

ScriptRunner::~ScriptRunner() = default;  // shuts the engine down

void ScriptRunner::Prepare() {
    // The old engine goes first: only one engine may run per process, and the embed engine's
    // Prepare throws while another is registered.
    engine_.reset();
    failure_.clear();
    startLog_.clear();
    PhpEngineSettings settings;
    settings.iniDir = phpDir_;
    settings.onError = [this](int level, const std::string& message, std::uint32_t line) {
        const std::string text = "Ln: " + std::to_string(line) + ": " + FromCp1250(message);
        if (PhpEngine::IsErrorLevel(level)) {
            // Each error-level message overwrites the previous one, so with two errors the later
            // one fails the run.
            scriptError_ = text;  // the last error of the run is the one reported
        } else if (log_ != nullptr) {
            log_->Error("PHP WARNING", text);
        }
    };
    settings.onLog = [this](const std::string& text) {
        // The runtime's start comes before the job: its lines wait for it.
        const std::string line = "PHP: " + FromCp1250(text);
        if (log_ != nullptr) {
            log_->Add(line, 'L');
        } else {
            startLog_.push_back(line);
        }
    };
    try {
        engine_ = CreatePhpEngine(std::move(settings));
        WritePhpIniExtensionDir(phpDir_);
        if (::stat((phpDir_ + "php.ini").c_str(), &ini_) != 0) {
            ini_ = {};
        }
        engine_->Prepare();
    } catch (const Error& error) {
        failure_ = error.what();
    }
}

bool ScriptRunner::IniChanged() const {
    struct stat now {};
    return ::stat((phpDir_ + "php.ini").c_str(), &now) != 0 || !SameFile(now, ini_);
}

void ScriptRunner::Run(const TGenerateInfo& info, const std::string& plugName,
                       const GeneratorEnvironment& environment, IGeneratorLog& log) {
    // A failed preparation is not retried for a php.ini change, only when the job names another
    // php folder.
    if (environment.phpDir != phpDir_ || (failure_.empty() && IniChanged())) {
        phpDir_ = environment.phpDir;
        Prepare();
    }
    for (const std::string& line : startLog_) {
        log.Add(line, 'L');
    }
    startLog_.clear();
    log_ = &log;
    // The engine's lines never reach a log that is gone.
    struct Detach {
        IGeneratorLog*& log;
        ~Detach() { log = nullptr; }
    } detach{log_};
    if (!failure_.empty()) {
        throw Error(failure_);
    }
    engine_->Start();
    if (!engine_->Running()) {
        throw Error(kPhpEngineLoadError);
    }
    // Shut down in every case, before the log goes: shutdown functions of
    // the script still run and may warn.
    struct ShutDown {
        PhpEngine& engine;
        ~ShutDown() { engine.Shutdown(); }
    } shutDown{*engine_};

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

    scriptError_.clear();
    // The name comes from the database: a script outside the plugins folder
    // is never run.
    std::error_code error;
    // A plain name has no slash, so the script path cannot leave the plugins folder.
    if (!IsPlainPluginName(plugName) || !std::filesystem::is_regular_file(script, error)) {
        throw Error("File " + script + " does not exists");
    }
    engine_->RunFile(script, variables);
    // Warnings were already logged; only an error-level message fails the run here.
    if (!scriptError_.empty()) {
        throw Error(scriptError_);
    }
}

void RunScriptPluginHere(const TGenerateInfo& info, const std::string& plugName,
                         const GeneratorEnvironment& environment, IGeneratorLog& log) {
    ScriptRunner runner(environment.phpDir);
    runner.Run(info, plugName, environment, log);
}

}  // namespace zz
