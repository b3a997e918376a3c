#include "generators/php/PhpIni.h"

#include <filesystem>

#include "config/IniFile.h"

namespace zz {

void WritePhpIniExtensionDir(const std::string& phpDir) {
    std::error_code ignored;
    std::filesystem::create_directories(phpDir, ignored);
    const std::string path = phpDir + "php.ini";
    IniFile ini = IniFile::Load(path);
    const std::string value = "\"" + phpDir + "\"";
    // Written only when it changes: a file the administrator is editing is
    // not read and written back under his hands at every job.
    if (ini.Read("PHP", "extension_dir") == value) {
        return;
    }
    ini.Write("PHP", "extension_dir", value);
    ini.Save(path);
}

}  // namespace zz
