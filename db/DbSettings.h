#pragma once
// Where and as whom a database adapter connects; handed in by its caller.
#include <string>

namespace zz {

struct DbSettings {
    std::string databaseip;   // server address, no port
    std::string databaseloc;  // path of the database on the server
    std::string login;
    std::string password;  // plain text

    bool operator==(const DbSettings&) const = default;
};

}  // namespace zz
