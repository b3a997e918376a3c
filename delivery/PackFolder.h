#pragma once
// Packs a job's working folder into one ZIP archive before sending.
#include <ctime>
#include <string>

namespace zz {

// "Dokumenty_yyyymmdd_hhnnss.zip" for the given local time.
std::string ArchiveName(std::time_t when);

// Packs every plain, not hidden file of folder (ending with '/') into
// folder + ArchiveName(now) under its bare name, then deletes every other file
// of the folder (hidden ones included); subfolders stay untouched. On failure
// logs "Błąd pakowania folderu ..." (source "TExportJob"), deletes nothing and
// throws zz::Error with the cause alone.
void PackFolder(const std::string& folder);

}  // namespace zz
