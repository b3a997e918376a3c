#pragma once
// A database failure because the link to the server is gone (a network error,
// a server shut down, an operation aborted at its deadline), as opposed to a
// statement the server refused. The same work may succeed once the server
// answers again, so callers keep what they hold instead of failing it.
#include <string>

#include "base/Error.h"

namespace zz {

class DbLinkError : public Error {
public:
    explicit DbLinkError(const std::string& message) : Error(message) {}
};

}  // namespace zz
