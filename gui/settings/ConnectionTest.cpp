/*
 * Backs the settings dialog's connection test. MissingConnectionData names the empty input fields.
 * TestDatabaseConnection first probes the trimmed host, then attaches with a connection of its own
 * and times only the attachment, detaching afterwards.
 */
#include "gui/settings/ConnectionTest.h"

#include <chrono>

#include "base/Encoding.h"
#include "base/Error.h"
#include "db/FbConnection.h"
#include "db/TcpProbe.h"

namespace zz {
std::string MissingConnectionData(const ConnectionTestInput& input) {
    // Each field is paired with its message line, in a fixed order; every line except the last
    // ends in "\r". Example: an empty server and password give "Brak danych:\r" plus the server
    // and password lines.
    const struct {
        const std::string* value;
        const char* line;
    } kItems[] = {{&input.server, "adres serwera\r"},
                  {&input.location, "lokalizacja bazy danych\r"},
                  {&input.user, "uzytkownik bazy\r"},
                  {&input.password, "hasło bazy"}};
    std::string missing;
    for (const auto& item : kItems)
        if (Trim(*item.value).empty())
            missing += item.line;
    // With nothing missing, the header is dropped and "" is returned.
    return missing.empty() ? std::string() : "Brak danych:\r" + missing;
}

double TestDatabaseConnection(const ConnectionTestInput& input) {
    const std::string host = Trim(input.server);
    // A failed probe throws before any attachment is tried, naming the host and port.
    if (!ProbeDatabaseHost(host))
        throw Error("Nie można połączyć się z hostem=[" + host + ":" +
                    std::to_string(kFirebirdPort) + "]");
    FbConnection connection(input.server + ":" + input.location, Trim(input.user),
                            Trim(input.password));
    // The clock brackets Attach alone, so the result excludes the probe and the detach.
    const auto started = std::chrono::steady_clock::now();
    connection.Attach();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    connection.Detach();
    return seconds;
}

}  // namespace zz
