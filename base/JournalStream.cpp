/*
 * Tells whether standard output is the systemd journal's stream and sends structured entries
 * through sd_journal_sendv. StdoutIsJournal checks $JOURNAL_STREAM against descriptor 1, while
 * StdoutIsSocket checks only the descriptor's type. SendToJournal takes its job fields from the
 * calling thread's LogContext.
 */
#include "base/JournalStream.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <systemd/sd-journal.h>

namespace zz {

bool StdoutIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat out {};
    if (stream == nullptr || ::fstat(STDOUT_FILENO, &out) != 0) {
        return false;
    }
    // $JOURNAL_STREAM holds "device:inode" in decimal, so "8:1234" matches only when stdout's
    // st_dev is 8 and its st_ino is 1234; a value that does not parse gives false.
    unsigned long long device = 0, inode = 0;
    return std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 &&
           device == static_cast<unsigned long long>(out.st_dev) &&
           inode == static_cast<unsigned long long>(out.st_ino);
}

bool StdoutIsSocket() {
    struct stat out {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && S_ISSOCK(out.st_mode);
}

bool SendToJournal(int priority, const std::string& text, const LogContext& context) {
    // The stream named the program itself; an entry sent by API says it here.
    std::vector<std::string> fields = {
        "MESSAGE=" + text, "PRIORITY=" + std::to_string(priority),
        std::string("SYSLOG_IDENTIFIER=") + program_invocation_short_name};
    // The document and module fields are added only under a job, so a context with job 0 sends
    // none of the three.
    if (context.job != 0) {
        fields.push_back("ZAVUZADA_JOB=" + std::to_string(context.job));
        if (!context.dokument.empty()) {
            fields.push_back("ZAVUZADA_DOKUMENT=" + context.dokument);
        }
        if (context.module != 0) {
            fields.push_back("ZAVUZADA_MODULE=" + std::to_string(context.module));
        }
    }
    // The iovecs point into the strings of fields, so fields must stay unchanged and alive until
    // sd_journal_sendv returns.
    std::vector<iovec> parts;
    for (std::string& field : fields) {
        parts.push_back(iovec{field.data(), field.size()});
    }
    // sd_journal_sendv returns 0 on success and a negative errno value otherwise.
    return sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) == 0;
}

}  // namespace zz
