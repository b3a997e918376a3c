#pragma once
// The settings dialog's connection test: a TCP probe of port 3050 and an
// attachment of its own, both independent of the configuration object.
#include <string>

namespace zz {

struct ConnectionTestInput {
    std::string server;    // as typed
    std::string location;  // as typed
    std::string user;      // as typed
    std::string password;  // as typed
};

// "" when all four are filled, else "Brak danych:\r" and one line per empty field.
std::string MissingConnectionData(const ConnectionTestInput& input);

// Probes the trimmed server on port 3050 (500 ms), then attaches to
// server:location with the trimmed user and password and detaches.
// Returns the seconds the attachment took; throws zz::Error.
double TestDatabaseConnection(const ConnectionTestInput& input);

}  // namespace zz
