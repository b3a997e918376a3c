#pragma once
// A short, stable name for a long text (a program folder): 16 hex digits of
// its 64-bit FNV-1a hash, for lock files and semaphore names of one folder.
#include <string>

namespace zz {

std::string NameHash(const std::string& text);

}  // namespace zz
