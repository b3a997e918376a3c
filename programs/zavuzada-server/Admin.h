#pragma once
// The administration commands of the headless server, one file each. Each
// returns the process's exit code: 0 on success, 1 on any failure.
#include <iosfwd>
#include <string>

namespace zz {

// Brings the schema up to date; the boxes of the installation become log rows.
int InstallSchemaCommand();
// Reads one line from input and stores it, scrambled, as the password of the
// database ("db") or of the global SMTP account ("smtp") in config.ini, or
// its Argon2id hash as the password of the dashboard's user ("web", user).
// Only that key's line changes; the file keeps its owner, and its rights
// lose anything beyond the owner's writing and the group's reading.
int SetPasswordCommand(const std::string& which, const std::string& user, std::istream& input);
// One line per check on standard output: the settings, the database
// connection, the schema, and the logins that delivery will make (the global
// SMTP account, every module's own mail or FTP server), each as far as
// delivery goes before it sends anything.
int CheckCommand();
// A dry run of one job: its generator writes into dir, the footer is added,
// the files are listed; nothing is delivered and the job's row is unchanged.
int GenerateCommand(const std::string& jobId, const std::string& dir);
// Sends the kept copy of a sent job again without generating it (to the
// module's destination as it is now) and prints its new delivery record;
// the job stays ejsSent. 1 when the resend was refused or failed.
int ResendCommand(const std::string& jobId);
// What the database holds, for a person: jobs per state, the oldest waiting
// job, the last delivery, who runs the jobs and the last failed jobs; with a
// job number, that job's row. Fails with a message on standard error when the
// database does not answer.
int StatusCommand(const std::string& jobId);
// Posts the wake-up event of this user and program folder; fails with a
// message on standard error when the event belongs to another user.
int WakeCommand();

}  // namespace zz
