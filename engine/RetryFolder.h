#pragma once
// The folders that keep a job's documents while it waits for its next
// delivery attempt: RETRY/<jobid>/ in the data folder, beside TMP/, so that
// the removal of the temporary folder leaves them alone. A retry delivers the
// kept documents as they are, already packed when the module packs.
#include <string>
#include <vector>

namespace zz {

std::string GetRetryDir();        // GetDataDir() + "RETRY/"
std::string RetryDir(int jobId);  // GetRetryDir() + jobId + "/"

// True when the job's kept folder exists and holds a file.
bool HasKeptDocuments(int jobId);

// Moves the working folder dir to RetryDir(jobId), replacing a folder left
// there by an earlier job of that number. Throws zz::Error.
void KeepDocuments(const std::string& dir, int jobId);

// Removes RetryDir(jobId) when there is one; never throws, logs a failure.
void DropKeptDocuments(int jobId);

// Removes every kept folder but those of the given jobs (the jobs that wait
// for another attempt): what a job deleted meanwhile left behind. Never
// throws, logs a failure.
void SweepKeptDocuments(const std::vector<int>& keep);

}  // namespace zz
