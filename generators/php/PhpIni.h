#pragma once
// php.ini of the program's php folder: one key is (re)written at every script
// run, everything else in the file stays as the administrator left it.
#include <string>

namespace zz {

// Sets key=value in [section] of the INI file at path, keeping every other
// line; the file and the section are created when missing. Section and key
// names compare without regard to case. Throws zz::Error when the file
// cannot be written.
void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// The PHP engine looks for its extensions in the php folder.
void WritePhpIniExtensionDir(const std::string& phpDir);

}  // namespace zz
