#include "generators/php/PhpIni.h"

#include <filesystem>

#include "config/IniFile.h"

namespace zz {

void WritePhpIniExtensionDir(const std::string& phpDir) {
    std::error_code ignored;
    std::filesystem::create_directories(phpDir, ignored);
    const std::string path = phpDir + "php.ini";
    IniFile ini = IniFile::Load(path);
    ini.Write("PHP", "extension_dir", "\"" + phpDir + "\"");
    ini.Save(path);
}

}  // namespace zz
