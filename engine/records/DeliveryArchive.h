#pragma once
// The kept copies of what was delivered: ARCHIVE/ in the data folder, beside
// TMP/ and RETRY/, one folder per day ("yyyymmdd") and in it one folder per
// delivery attempt, named after its record (ATTEMPTID). A mail's copy is
// message.eml, the whole MIME text exactly as it went over SMTP; an FTP
// delivery's are its files exactly as uploaded. Copies are kept for
// `archivedays` (config.ini) and pruned by whole days.
//
// The SHA-256 of a copy is that of message.eml, or of the files' bytes one
// after the other in the order of their names (`cat * | sha256sum` in the
// copy's folder).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zz {

inline constexpr const char* kKeptMessageName = "message.eml";

struct KeptCopy {
    std::string name;  // "yyyymmdd/<ATTEMPTID>/" under the archive; empty when nothing is kept
    std::string sha256;
    std::int64_t bytes = 0;
};

std::string GetArchiveDir();  // GetDataDir() + "ARCHIVE/"

// The name of a new copy for the attempt record attemptId, under today's
// date; empty when archivedays is 0.
std::string NewKeptCopyName(std::int64_t attemptId);

// Writes text as the copy name (nothing when name is empty) and returns its
// SHA-256 and size either way. Throws zz::Error.
KeptCopy KeepMessage(const std::string& name, const std::string& text);
// Copies the files of dir (bare names) into the copy name, the same way.
// Throws zz::Error.
KeptCopy KeepFiles(const std::string& name, const std::string& dir,
                   const std::vector<std::string>& files);

// The folder of a copy, and whether it is still kept (not pruned).
std::string KeptCopyDir(const std::string& name);
// A name as NewKeptCopyName makes it ("yyyymmdd/<digits>/"); any other
// (a row written by another program, "../" in it) names no copy.
bool IsKeptCopyName(const std::string& name);
bool IsKept(const std::string& name);  // false for a name that is not a copy's
// The files of a kept copy in name order, checked against the SHA-256 on
// record. Throws zz::Error when the name is not a copy's, a file cannot be
// read or the bytes differ.
std::vector<std::string> CheckedKeptFiles(const std::string& name, const std::string& sha256);
// Removes a copy that no record names (its record was never written).
// Never throws.
void DropKeptCopy(const std::string& name);

// The bytes of all kept copies: as the last prune counted them, with the
// copies kept since. Cheap; for metrics and status.
std::int64_t KeptBytes();

struct PruneResult {
    std::int64_t removedFiles = 0;
    std::int64_t removedBytes = 0;
    std::int64_t keptBytes = 0;  // what stays, counted on the way
    bool finished = false;       // false when goOn said stop
};

// Removes the day folders older than days (every one when days is 0) file
// by file, asking goOn before each removal, and counts the bytes of the
// copies that stay; KeptBytes() takes the count when the walk finished.
// Never throws; logs what it cannot remove.
PruneResult PruneArchive(int days, const std::function<bool()>& goOn);

}  // namespace zz
