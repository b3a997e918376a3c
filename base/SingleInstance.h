#pragma once
// One copy of the server per computer: an exclusive flock on the lock file
// "zavuzada_mutex" in the machine-wide temporary folder, held for the life of
// the process.
#include <string>

namespace zz {

constexpr const char* kSingleInstanceName = "zavuzada_mutex";

// True when the first argument, in upper case, is "-F"; the rest is ignored.
bool SkipsSingleInstanceCheck(int argc, const char* const* argv);

// "/tmp/zavuzada_mutex"; $ZAVUZADA_LOCK_DIR names another folder (tests).
std::string SingleInstanceLockPath();

// True when this process may go on. Shows its own message boxes: the warning
// "ZavuzaDa jest już uruchomiony na tym komputerze." when another copy holds
// the lock, the error "Błąd tworzenia mutexu" when the lock file cannot be
// opened.
bool CheckSingleInstance();

}  // namespace zz
