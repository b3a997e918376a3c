#pragma once
// One copy of the server per user and program folder: an exclusive flock on
// a lock file of the user's own (mode 0600) in the folder of the working data
// (GetDataDir(), the program folder unless folders.ini moves it), held for
// the life of the process. Only a process that can open the file, its owner
// (or root), can hold the lock, and only those who may write that folder
// could put anything in its place.
#include <string>

namespace zz {

constexpr const char* kSingleInstanceName = "zavuzada_mutex";

// True when the first argument, in upper case, is "-F"; the rest is ignored.
bool SkipsSingleInstanceCheck(int argc, const char* const* argv);

// The lock file: "zavuzada_mutex.<uid>.lock" in GetDataDir(), or, when
// $ZAVUZADA_LOCK_DIR is set (tests keep separate namespaces with it),
// "zavuzada_mutex.<uid>.<hash of the program folder>.lock" in that folder.
std::string SingleInstanceLockPath();

// True when this process may go on. Shows its own message boxes: the warning
// "ZavuzaDa jest już uruchomiony na tym komputerze." when another copy holds
// the lock, the error "Błąd tworzenia mutexu" when the lock file cannot be
// made, or what is in its place is not a file of this user.
bool CheckSingleInstance();

}  // namespace zz
