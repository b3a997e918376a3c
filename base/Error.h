#pragma once
// Failures travel as exceptions carrying the Polish message (UTF-8); each unit
// of work catches them at its boundary and logs "source message".
#include <stdexcept>
#include <string>

namespace zz {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zz
