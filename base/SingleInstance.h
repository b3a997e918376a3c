#pragma once
// One copy of the server per user and program folder: an abstract-namespace
// UNIX socket bound to a name made of "zavuzada_mutex", the user id and the
// program folder, held for the life of the process. It leaves no file behind,
// and no other user can take the name from this one.
#include <string>

namespace zz {

constexpr const char* kSingleInstanceName = "zavuzada_mutex";

// True when the first argument, in upper case, is "-F"; the rest is ignored.
bool SkipsSingleInstanceCheck(int argc, const char* const* argv);

// The socket's name without the leading zero byte of the abstract namespace:
// "zavuzada_mutex/<uid>/<program folder>", the folder replaced by a hash when
// the name would not fit. $ZAVUZADA_LOCK_DIR, when set, is mixed into the
// folder part, so tests keep separate namespaces.
std::string SingleInstanceName();

// True when this process may go on. Shows its own message boxes: the warning
// "ZavuzaDa jest już uruchomiony na tym komputerze." when another copy holds
// the name, the error "Błąd tworzenia mutexu" when the socket cannot be made.
bool CheckSingleInstance();

}  // namespace zz
