/*
 * Installs the schema scripts compiled into the program. It attaches to the database, walks the
 * resources named PATCH_nnn in name order, and for each patch not yet recorded in the PATCHES
 * table runs its statements, records it and commits. TResPatches carries the connection and stop
 * request that the steps share. IsPatchDone, RunPatch and MarkPatchDone report their own failures
 * through a message box or the event log instead of throwing, so a failed patch ends in a message
 * and the loop goes on to the next one.
 */
#include "db/schema/ResPatches.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "base/MessageBoxes.h"
#include "db/DbAdapter.h"
#include "db/FbConnection.h"
#include "db/Query.h"
#include "db/schema/ScriptRunner.h"

namespace zz {

// Shown just before patch 1 runs.
const char* const kFirstInstallText =
    "ZavuzaDa poprawnie połączył się z bazą danych.\r\n\r\n"
    "Nie wykryto instalacji ZavuzaDa w bazie danych,\r\n"
    "zostaną wykonane wszystkie patche, proszę o cierpliwość,\r\n"
    "proces ten może trwać do minuty.";

namespace {

void ShowResPatchesError(const std::string& message) {
    ShowError("Błąd modułu ResPatches: " + message, "Błąd");
}

// The local date as eight digits: year, month, day.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// "PATCH_nnn": exactly nine characters beginning with "PATCH_".
bool IsPatchResource(std::string_view name) {
    // Names of another length, such as "PATCH_01", are skipped, not treated as errors.
    return name.size() == 9 && name.substr(0, 6) == "PATCH_";
}

std::optional<int> PatchNumber(std::string_view name) {
    // Relies on IsPatchResource: the name has exactly nine characters, so this is the last three.
    const std::string_view digits = name.substr(6, 3);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // All three characters must parse: "PATCH_0a1" gives nullopt, and the install loop then
    // throws.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

bool TResPatches::IsPatchDone(int number) {
    try {
        TQuery query(connection_);
        query.SetSql("select count(*) as c from patches where id=" + std::to_string(number) +
                     " and modul=\"ZAVUZADA\"");
        query.Open();
        const bool done = query.AsInteger("c") > 0;
        query.Close();
        return done;
    } catch (const std::exception& e) {
        // No PATCHES table (or no access to it): leave the database alone,
        // but say why nothing was installed.
        LogError("ResPatches",
                 "Błąd sprawdzania patcha o id " + std::to_string(number) + ": " + e.what());
        return true;
    }
}

bool TResPatches::RunPatch(int number, std::string_view script) {
    if (number == 1) {
        ShowInformation(kFirstInstallText, "Informacja");
        // Checked after the modal message, so a stop requested while it was shown skips the
        // install.
        if (Stopping())
            return false;
    }
    std::vector<ScriptStatement> statements;
    try {
        // The whole script is split before anything runs, so a syntax error executes nothing.
        statements = SplitScript(script);
    } catch (const ScriptSyntaxError&) {
        ShowResPatchesError("Skrypt jest niepoprawny syntaktycznie");
        return false;
    }
    try {
        RunStatements(connection_, statements);
    } catch (const std::exception& e) {
        try {
            // Undoes whatever the transaction still holds uncommitted from this patch.
            connection_.RollbackRetaining();
        } catch (const std::exception&) {
            // The statement's own error is the one worth showing.
        }
        ShowResPatchesError("Błąd wykonywania patcha o id " + std::to_string(number) + ": " +
                            e.what());
        return false;
    }
    return true;
}

void TResPatches::MarkPatchDone(int number) {
    try {
        TQuery query(connection_);
        query.SetSql("insert into patches(id, data, modul) values(" + std::to_string(number) +
                     ",\"" + Today() + "\",\"ZAVUZADA\")");
        query.Execute();
        connection_.CommitRetaining();
    } catch (const std::exception&) {
        ShowResPatchesError("Błąd oznaczania patcha o id " + std::to_string(number) +
                            " jako wykonanego");
        try {
            connection_.RollbackRetaining();
        } catch (const std::exception&) {
            // Nothing more to undo; the patch simply runs again next time.
        }
    }
}

bool InstallPatches(const std::string& address, const std::string& location,
                    const std::string& login, const std::string& password,
                    const StopRequested& stop) {
    return InstallPatches(address, location, login, password, EmbeddedResources(), stop);
}

bool InstallPatches(const std::string& address, const std::string& location,
                    const std::string& login, const std::string& password,
                    const std::vector<EmbeddedResource>& resources, const StopRequested& stop) {
    for (const std::string* value : {&address, &location, &login, &password}) {
        // A value that trims to "ERR" ends the install before any connection is made.
        if (Trim(*value) == "ERR") {
            return false;
        }
    }
    // Login and password are trimmed, while address and location are used as given.
    FbConnection connection(address + ":" + location, Trim(login), Trim(password));
    try {
        connection.Attach();
    } catch (const std::exception&) {
        ShowResPatchesError("Błąd łączenia z bazą danych");
        return false;
    }

    // Each script relies on the objects of the earlier ones.
    std::vector<EmbeddedResource> ordered = resources;
    // Byte order of names, so the three-digit numbers sort numerically: "PATCH_009" comes before
    // "PATCH_010".
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const EmbeddedResource& a, const EmbeddedResource& b) { return a.name < b.name; });

    bool ok = true;
    {
        const DbSettings database{address, location, login, password};
        TResPatches patches(connection, stop);
        try {
            for (const EmbeddedResource& resource : ordered) {
                // A stop is checked before each resource and makes the install return false.
                if (patches.Stopping()) {
                    ok = false;
                    break;
                }
                if (!IsPatchResource(resource.name)) {
                    continue;
                }
                const std::optional<int> number = PatchNumber(resource.name);
                if (!number) {
                    // Caught below: a malformed patch name ends the whole install with false.
                    throw Error("Niepoprawna nazwa zasobu " + std::string(resource.name));
                }
                // Short-circuit: a recorded patch is not run, and MarkPatchDone runs only after a
                // successful RunPatch.
                if (!patches.IsPatchDone(*number) && patches.RunPatch(*number, resource.data)) {
                    patches.MarkPatchDone(*number);
                    // The host learns of the program once its first script is
                    // in, not before: a failed installation is not announced.
                    if (*number == 1) {
                        SetCfgValue(database, "ZAVUZADA", "T");
                    }
                }
            }
        } catch (const std::exception&) {
            ShowResPatchesError("Błąd wykonywania patchy");
            ok = false;
        }
    }

    try {
        // Detach runs even after a failure; a detach error is shown but does not change the
        // result.
        connection.Detach();
    } catch (const std::exception&) {
        ShowResPatchesError("Błąd zamykania silnika ResPatches");
    }
    return ok;
}

}  // namespace zz
