// The PHP runtime module: the embed SAPI behind the PhpEngine interface.
#include "generators/php/PhpEngine.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/Error.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <sapi/embed/php_embed.h>
#pragma GCC diagnostic pop

namespace zz {

static_assert(kPhpErrorLevels ==
              (E_ERROR | E_PARSE | E_CORE_ERROR | E_COMPILE_ERROR | E_USER_ERROR));

namespace {

class EmbedPhpEngine final : public PhpEngine {
public:
    explicit EmbedPhpEngine(PhpEngineSettings settings) : settings_(std::move(settings)) {}
    ~EmbedPhpEngine() override { Shutdown(); }

    void Prepare() override;
    void Start() override;
    bool Running() const override { return running_; }
    void RunFile(const std::string& path, const TScriptVariables& variables) override;
    void Shutdown() override;

private:
    void Forget();

    PhpEngineSettings settings_;
    bool prepared_ = false;  // the runtime is up with a request that ran nothing
    bool failed_ = false;    // the runtime did not come up: not tried again
    bool running_ = false;
    std::string iniDirBuffer_;  // the SAPI keeps a char* into it
};

// The SAPI callbacks carry no user data: they reach the running engine here.
const PhpEngine* g_engine = nullptr;
const PhpEngineSettings* g_settings = nullptr;
const TScriptVariables* g_variables = nullptr;
void (*g_originalErrorCb)(int, zend_string*, const uint32_t, zend_string*) = nullptr;

size_t DiscardOutput(const char* /*text*/, size_t length) {
    return length;
}

// Nothing may unwind through the engine's C frames.
template <typename Call>
void Guarded(Call call) {
    try {
        call();
    } catch (...) {
    }
}

void LogMessage(const char* message, int /*syslogType*/) {
    if (g_settings != nullptr && g_settings->onLog && message != nullptr) {
        Guarded([&] { g_settings->onLog(message); });
    }
}

void RegisterServerVariables(zval* trackVars) {
    if (g_variables == nullptr) {
        return;
    }
    for (const auto& variable : *g_variables) {
        php_register_variable_safe(variable.name.c_str(), variable.value.data(),
                                   variable.value.size(), trackVars);
    }
}

void ErrorCallback(int type, zend_string* file, const uint32_t line, zend_string* message) {
    // Warnings and notices that the script silenced (with @ or
    // error_reporting()) are not reported; errors that end the script are.
    const int level = type & E_ALL;
    const bool reported = PhpEngine::IsErrorLevel(level) || (EG(error_reporting) & level) != 0;
    if (reported && g_settings != nullptr && g_settings->onError) {
        Guarded([&] {
            g_settings->onError(level, std::string(ZSTR_VAL(message), ZSTR_LEN(message)), line);
        });
    }
    // The engine's own handler still runs: it unwinds the script after a
    // fatal error. Its display goes to the discarded output, logging is off.
    g_originalErrorCb(type, file, line, message);
}

// Defaults under php.ini: errors of the engine's start are logged (through
// log_message) rather than displayed; php.ini may still say otherwise.
void IniDefaults(HashTable* configuration) {
    for (const auto& [name, value] :
         {std::pair{"log_errors", "1"}, {"display_startup_errors", "0"}, {"html_errors", "0"}}) {
        zval entry;
        ZVAL_NEW_STR(&entry, zend_string_init(value, std::strlen(value), 1));
        zend_hash_str_update(configuration, name, std::strlen(name), &entry);
    }
}

void SetIni(const char* name, const char* value) {
    zend_string* key = zend_string_init(name, std::strlen(name), 0);
    zend_alter_ini_entry_chars(key, value, std::strlen(value), PHP_INI_SYSTEM,
                               PHP_INI_STAGE_RUNTIME);
    zend_string_release(key);
}

void EmbedPhpEngine::Prepare() {
    if (prepared_ || running_ || failed_) {
        return;
    }
    if (g_engine != nullptr) {
        throw Error("Silnik PHP jest już uruchomiony w tym procesie");
    }
    iniDirBuffer_ = settings_.iniDir;
    // The php folder is the program's own configuration: the per-SAPI scan
    // folder of the system would load extensions from a folder it no longer
    // points at.
    setenv("PHP_INI_SCAN_DIR", "", 1);
    php_embed_module.php_ini_path_override = iniDirBuffer_.data();
    php_embed_module.ub_write = DiscardOutput;
    php_embed_module.log_message = LogMessage;
    php_embed_module.ini_defaults = IniDefaults;
    php_embed_module.register_server_variables = RegisterServerVariables;

    // The log callback works from the start: warnings of the engine's start
    // (an extension named in php.ini that does not load) reach the log.
    g_engine = this;
    g_settings = &settings_;
    static char programName[] = "zavuzada-generator";
    static char* argv[] = {programName, nullptr};
    if (php_embed_init(1, argv) != SUCCESS) {
        failed_ = true;
        Forget();
        return;
    }
    prepared_ = true;
}

void EmbedPhpEngine::Start() {
    if (running_) {
        return;
    }
    if (!prepared_) {
        Prepare();
    } else {
        // The request of the runtime's start ran nothing: the job gets one
        // of its own, which builds $_SERVER from the job's variables. The
        // embed SAPI's settings for a request follow php_embed_init.
        php_request_shutdown(nullptr);
        if (php_request_startup() == FAILURE) {
            php_module_shutdown();
            sapi_shutdown();
            prepared_ = false;
            failed_ = true;
            Forget();
            return;
        }
        SG(headers_sent) = 1;
        SG(request_info).no_headers = 1;
    }
    if (!prepared_) {
        return;
    }
    prepared_ = false;
    running_ = true;
    SetIni("html_errors", "0");
    SetIni("log_errors", "0");
    SetIni("display_errors", "0");
    g_originalErrorCb = zend_error_cb;
    zend_error_cb = ErrorCallback;
}

void EmbedPhpEngine::RunFile(const std::string& path, const TScriptVariables& variables) {
    if (!running_) {
        throw Error("Błąd ładowania silnika PHP");
    }
    g_variables = &variables;
    zend_first_try {
        zend_file_handle handle;
        zend_stream_init_filename(&handle, path.c_str());
        php_execute_script(&handle);
        zend_destroy_file_handle(&handle);
    }
    zend_end_try();
    g_variables = nullptr;
}

void EmbedPhpEngine::Shutdown() {
    if (!running_ && !prepared_) {
        return;
    }
    running_ = false;
    prepared_ = false;
    zend_first_try {
        php_embed_shutdown();
    }
    zend_end_try();
    if (g_originalErrorCb != nullptr) {
        zend_error_cb = g_originalErrorCb;
        g_originalErrorCb = nullptr;
    }
    Forget();
}

void EmbedPhpEngine::Forget() {
    g_engine = nullptr;
    g_settings = nullptr;
    g_variables = nullptr;
}

}  // namespace
}  // namespace zz

// The module's only export; CreatePhpEngine takes ownership at once.
extern "C" __attribute__((visibility("default"))) zz::PhpEngine* ZzCreatePhpEngine(
    zz::PhpEngineSettings* settings) {
    return new zz::EmbedPhpEngine(std::move(*settings));
}
