/*
 * Keeps a job's documents in RETRY/<jobid>/ under the data folder, all paths ending in '/'.
 * KeepDocuments moves a working folder into place with one rename and throws on failure.
 * DropKeptDocuments and SweepKeptDocuments delete folders, and they log a failure instead of
 * throwing.
 */
#include "engine/RetryFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "base/Error.h"
#include "base/EventLog.h"
#include "base/WorkDirs.h"

namespace zz {

std::string GetRetryDir() {
    return GetDataDir() + "RETRY/";
}

std::string RetryDir(int jobId) {
    return GetRetryDir() + std::to_string(jobId) + "/";
}

bool HasKeptDocuments(int jobId) {
    return IsFolder(RetryDir(jobId)) && !ListFiles(RetryDir(jobId), "*").empty();
}

void KeepDocuments(const std::string& dir, int jobId) {
    const std::string target = RetryDir(jobId);
    // The paths are compared as text; when they are equal there is nothing to move.
    if (dir == target) {
        return;  // made again in the kept folder itself
    }
    // A rename onto a folder that still holds files fails, so the old folder is removed first.
    if (IsFolder(target)) {
        DeleteTree(target);
    }
    // Both lie in the data folder, so the move is a rename on one file system.
    ::mkdir(GetRetryDir().c_str(), 0777);
    std::string from = dir;
    std::string to = target;
    // This needs dir to end in '/', as every path here does.
    from.pop_back();  // without the trailing '/'
    to.pop_back();
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        throw Error("Błąd zachowania dokumentów do ponownej wysyłki, Path=[" + target + "] " +
                    SystemErrorText());
    }
}

void DropKeptDocuments(int jobId) {
    const std::string dir = RetryDir(jobId);
    if (!IsFolder(dir)) {
        return;
    }
    try {
        DeleteTree(dir);
    } catch (const std::exception& e) {
        LogError("TExportJob", e.what());
    }
}

void SweepKeptDocuments(const std::vector<int>& keep) {
    for (const std::string& name : ListFolders(GetRetryDir(), "*")) {
        // Folder names are compared with the decimal text of each job number. For example, keep
        // {12, 40} leaves folders 12 and 40 and removes 13; a folder named 012 is removed.
        const bool kept = std::any_of(keep.begin(), keep.end(),
                                      [&](int jobId) { return std::to_string(jobId) == name; });
        if (kept) {
            continue;
        }
        try {
            DeleteTree(GetRetryDir() + name + "/");
        } catch (const std::exception& e) {
            LogError("TExportWorker", e.what());
        }
    }
}

}  // namespace zz
