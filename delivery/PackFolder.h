#pragma once
// Packs a job's working folder into one ZIP archive before sending.
#include <ctime>
#include <functional>
#include <string>

namespace zz {

// The next second for an archive name, never one handed out before (last is
// the previous one and is updated): the clock's second when it is past last;
// the same second as last waits for the clock to move on (at most a second);
// a clock that went back gives last + 1 at once.
std::time_t NextArchiveSecond(std::time_t& last, const std::function<std::time_t()>& clock);

// "Dokumenty_yyyymmdd_hhnnss.zip" for the given local time.
std::string ArchiveName(std::time_t when);

// Packs every plain, not hidden file of folder (ending with '/') into
// folder + ArchiveName(now) under its bare name, then deletes every other file
// of the folder (hidden ones included); subfolders stay untouched. On failure
// logs "Błąd pakowania folderu ..." (source "TExportJob"), deletes nothing and
// throws zz::Error with the cause alone.
void PackFolder(const std::string& folder);

}  // namespace zz
