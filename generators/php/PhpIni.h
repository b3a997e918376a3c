#pragma once
// php.ini of the program's php folder: extension_dir is (re)written at every
// script run, everything else in the file stays as the administrator left it.
#include <string>

namespace zz {

// Sets extension_dir="<phpDir>" in section [PHP] of phpDir/php.ini; the
// folder, the file and the section are created when missing. Throws zz::Error.
void WritePhpIniExtensionDir(const std::string& phpDir);

}  // namespace zz
