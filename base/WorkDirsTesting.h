#pragma once
// Seams of the working-folder helpers for tests: a scripted name source for
// CreateGenDir and replaceable delete calls, since the tests run as root and
// root deletes whatever the file system holds.
#include <functional>
#include <string>

namespace zz::workdirs_testing {

// CreateGenDir with the characters of the name taken from nextChar.
std::string CreateGenDirWith(const std::function<char()>& nextChar);

// Replacements for unlink and rmdir (return 0 or -1 with errno set);
// nullptr restores the system calls.
using RemoveCall = int (*)(const char* path);
void SetRemoveCalls(RemoveCall removeFile, RemoveCall removeFolder);

}  // namespace zz::workdirs_testing
