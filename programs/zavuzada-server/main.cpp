// zavuzada-server: the export server without a window, for a service
// manager or a terminal, and its administration commands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "base/AppTitle.h"
#include "base/ConsoleLink.h"
#include "base/EventLog.h"
#include "base/PrivateMemory.h"
#include "base/StopSignals.h"
#include "config/Config.h"
#include "programs/zavuzada-server/Admin.h"
#include "programs/zavuzada-server/Service.h"
#include "programs/zavuzada-server/ServiceLink.h"

namespace {

const char* const kUsage =
    "Użycie: zavuzada-server [opcja]\n"
    "  (bez opcji)             serwer eksportu: wykonuje zadania do SIGINT/SIGTERM\n"
    "  -F                      bez sprawdzania, czy na komputerze działa już inna kopia\n"
    "  --install-schema        instaluje lub uzupełnia obiekty programu w bazie danych\n"
    "  --set-password db|smtp  zapisuje hasło (jeden wiersz ze standardowego wejścia)\n"
    "                          bazy danych albo globalnego konta SMTP w config.ini\n"
    "  --set-password web UŻYTKOWNIK\n"
    "                          zapisuje skrót (Argon2id) hasła użytkownika panelu WWW\n"
    "                          w config.ini; nowy użytkownik po SIGHUP albo restarcie\n"
    "  --check                 sprawdza konfigurację, bazę danych, schemat i logowanie\n"
    "                          do serwerów poczty i FTP tak jak wysyłka (nic nie wysyła)\n"
    "  --generate JOBID FOLDER generuje dokumenty zadania do folderu (z stopką), bez\n"
    "                          wysyłki i bez zmiany zadania w bazie danych\n"
    "  --resend JOBID          wysyła ponownie zachowaną kopię wysłanego zadania (bez\n"
    "                          generowania) do obecnego odbiorcy modułu; status zostaje\n"
    "  --status [JOBID]        stan zadań w bazie danych: liczby zadań, najstarsze\n"
    "                          oczekujące, ostatnia wysyłka, kto wykonuje zadania, ostatnie\n"
    "                          błędy; z numerem: wiersz tego zadania i jego próby\n"
    "                          wysyłki (od najnowszej)\n"
    "  --wake                  budzi działający serwer (okno lub usługę) i kończy\n"
    "  --help                  ten opis\n"
    "Folder programu (config.ini, plugins/, php/, TMP/, RETRY/, ARCHIVE/): folder\n"
    "programu albo $ZAVUZADA_HOME; folders.ini obok programu może przenieść config.ini\n"
    "oraz TMP/, RETRY/ i ARCHIVE/ w inne miejsca. Kod wyjścia 78: ustawienia w\n"
    "config.ini nie pozwalają uruchomić serwera.\n";

int Usage(FILE* out, int code) {
    std::fputs(kUsage, out);
    return code;
}

// Runs one command with the event log printed in the journal's form through
// link; load: config.ini is loaded first, its rows printed.
template <typename Command>
int WithLog(zz::ConsoleLink& link, Command command, bool load = true) {
    // Made before the log is attached, so that its first load prints nothing.
    zz::AppConfig();
    zz::EventLog::Instance().KeepRows(false);  // no view reads them here
    zz::EventLog::Instance().Attach(&link);
    if (load) {
        zz::AppConfig().LoadConfig("config.ini");
    }
    const int code = command();
    link.Flush();
    zz::EventLog::Instance().Detach();
    return code;
}

template <typename Command>
int WithLog(Command command) {
    zz::ConsoleLink link(zz::ConsoleLink::Style::Journal);
    return WithLog(link, command);
}

}  // namespace

int main(int argc, char** argv) {
    // Before the first password is read: generator children run as the same
    // user and must not read this process's memory or environment.
    zz::KeepMemoryPrivate();
    // Before any thread exists, the database client's included.
    zz::BlockStopAndReloadSignals();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The footers of generated documents carry it, as in the window program.
    zz::SetAppTitle(zz::ProgramCaption());

    const std::string option = argc > 1 ? argv[1] : "";
    const bool webUser = option == "--set-password" && argc > 2 && std::strcmp(argv[2], "web") == 0;
    const int expected = webUser                      ? 4
                         : option == "--set-password" ? 3
                         : option == "--generate"     ? 4
                         : option == "--resend"       ? 3
                         : option == "--status"       ? std::clamp(argc, 2, 3)
                         : argc > 1                   ? 2
                                                      : 1;
    if (argc != expected) {
        return Usage(stderr, 2);
    }
    if (option == "--help" || option == "-h") {
        return Usage(stdout, 0);
    }
    if (option == "--wake") {
        return zz::WakeCommand();
    }
    if (option == "--status") {
        // The settings are read without printing their log rows: only the answer is shown.
        zz::AppConfig();
        return zz::StatusCommand(argc > 2 ? argv[2] : "");
    }
    if (option == "--install-schema") {
        return WithLog(zz::InstallSchemaCommand);
    }
    if (option == "--generate") {
        return WithLog([&] { return zz::GenerateCommand(argv[2], argv[3]); });
    }
    if (option == "--resend") {
        return WithLog([&] { return zz::ResendCommand(argv[2]); });
    }
    if (option == "--set-password") {
        return WithLog(
            [&] { return zz::SetPasswordCommand(argv[2], webUser ? argv[3] : "", std::cin); });
    }
    if (option == "--check") {
        return WithLog(zz::CheckCommand);
    }
    if (!option.empty() && option != "-F" && option != "-f") {
        return Usage(stderr, 2);
    }
    // The service checks and loads its settings itself.
    zz::ServiceLink link;
    return WithLog(
        link, [&] { return zz::RunService(link, !option.empty()); }, false);
}
