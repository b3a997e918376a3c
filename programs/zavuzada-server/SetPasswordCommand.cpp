// zavuzada-server --set-password db|smtp, --set-password web USER
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "config/IniFile.h"
#include "config/WebUsers.h"
#include "programs/zavuzada-server/Admin.h"

namespace zz {

namespace {

// Echo off while a password is typed at a terminal.
class HiddenInput {
public:
    HiddenInput() {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~HiddenInput() {
        if (active_) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
            std::fputc('\n', stderr);
        }
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

constexpr const char* kSection = "config";

}  // namespace

int SetPasswordCommand(const std::string& which, const std::string& user, std::istream& input) {
    const bool web = which == "web";
    if (which != "db" && which != "smtp" && !web) {
        std::fprintf(stderr, "--set-password: podaj db, smtp albo web UŻYTKOWNIK\n");
        return 1;
    }
    if (web) {
        if (const auto problem = WebUserNameProblem(user)) {
            std::fprintf(stderr, "Nie zapisano hasła: %s\n", problem->c_str());
            return 1;
        }
    }
    if (::isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "Hasło: ");
    }
    std::string password;
    {
        HiddenInput hidden;
        if (!std::getline(input, password)) {
            std::fprintf(stderr, "Nie podano hasła na standardowym wejściu\n");
            return 1;
        }
    }
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    // Refused before anything is written: what the file cannot give back
    // whole would lock the program out later.
    if (const auto problem = web ? WebPasswordProblem(password) : PasswordStoreProblem(password)) {
        std::fprintf(stderr, "Nie zapisano hasła: %s\n", problem->c_str());
        return 1;
    }
    const std::string key = web ? WebUserKey(user) : which == "db" ? "pass" : "smtppass";
    const std::string path = GetConfigDir() + "config.ini";
    AddLog("Zapisywanie pliku konfiguracyjnego config.ini", 'L');
    try {
        // Written by hand or by an older version with wider rights: its owner
        // writes it, its group (a service's) at most reads it. Done first, so
        // that the new file takes these rights when it replaces the old one.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && ::chmod(path.c_str(), info.st_mode & 0640) != 0) {
            throw Error(path + ": " + std::strerror(errno));
        }
        // Only the password's own line is written: a key not filled in yet
        // stays missing instead of becoming "ERR", which would then hide a
        // line the administrator adds later (the first line of a key counts).
        IniFile ini = IniFile::Load(path);
        // The dashboard keeps only a hash: nothing in the file gives its
        // passwords back, unlike the scrambled ones the program must send.
        ini.Write(kSection, key,
                  web ? HashWebPassword(password) : ScramblePassword(ToCp1250(password)));
        ini.Save(path);
        // The saved file must give the password back; the program trims the
        // blanks that fill it up to 20 characters.
        const std::string stored = IniFile::Load(path).Read(kSection, key).value_or("");
        const bool same = web ? VerifyWebPassword(stored, password)
                              : Trim(FromCp1250(UnscramblePassword(stored))) == password;
        if (!same) {
            throw Error("hasło zapisane w " + path + " nie zgadza się z podanym");
        }
    } catch (const std::exception& e) {
        LogError("TConfig.SaveConfig", std::string("Błąd zapisywania pliku config ") + e.what());
        return 1;
    }
    LogOk("Plik konfiguracyjny zapisany poprawnie");
    return 0;
}

}  // namespace zz
