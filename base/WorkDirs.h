#pragma once
// Program folders, per-job working folders and small file helpers.
// Every folder path uses '/' and ends with '/'.
#include <string>
#include <vector>

namespace zz {

std::string GetAppDir();      // folder of the executable, or $ZAVUZADA_HOME
std::string GetPluginsDir();  // GetAppDir() + "plugins/"
std::string GetPhpDir();      // GetAppDir() + "php/"
// The folders of config.ini and of the working data: GetAppDir(), or where
// folders.ini beside the executable puts them (base/FolderLayout.h) when
// $ZAVUZADA_HOME is not set.
std::string GetConfigDir();
std::string GetDataDir();
std::string GetTmpDir();  // GetDataDir() + "TMP/", created when missing

std::string CreateGenDir();                // throws zz::Error
void RemoveTmp();                          // never throws; logs one error line
void DeleteTree(const std::string& path);  // throws zz::Error on the first failure

// Names without folder, in the order the file system returns them;
// masks use '*' and '?' and ignore case.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask);
// True for an existing folder (a symbolic link to one counts).
bool IsFolder(const std::string& path);
std::vector<std::string> ListFolders(const std::string& folder, const std::string& mask);

std::string SystemErrorText();  // strerror(errno)

// "yyyymmdd" -> days since 1899-12-30; "" -> 0; throws zz::Error.
double YmdToDate(const std::string& text);

}  // namespace zz
