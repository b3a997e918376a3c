// Rows of a job reach the journal with its fields, read back from a real
// systemd-journald: the test runs one of its own in a private mount namespace
// (its sockets and files on tmpfs), so the machine's journal, if any, is
// never touched. Skipped, with the reason, where that cannot run.
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <systemd/sd-journal.h>

#include "base/ConsoleLink.h"
#include "base/EventLog.h"
#include "base/LogContext.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Entry = std::map<std::string, std::string>;

// A journald of the test's own; the reason it cannot run, when it cannot.
class PrivateJournal {
public:
    // Sets up the private journal step by step. The first step that fails stores its reason in
    // problem_ and returns, so the test can skip with that reason.
    PrivateJournal() {
        if (::geteuid() != 0) {
            problem_ = "a journal of the test's own needs root (mount namespace, tmpfs)";
            return;
        }
        std::string journald;
        // Takes the first of the two usual install paths that exists.
        for (const char* path :
             {"/lib/systemd/systemd-journald", "/usr/lib/systemd/systemd-journald"}) {
            if (fs::exists(path)) {
                journald = path;
                break;
            }
        }
        if (journald.empty()) {
            problem_ = "systemd-journald is not installed";
            return;
        }
        // A private mount namespace, with / made recursively private, so the tmpfs mounts below
        // never reach the machine's own mount table.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            problem_ = std::string("no private mount namespace: ") + std::strerror(errno);
            return;
        }
        // Puts tmpfs over the folders where journald keeps its sockets and its volatile and
        // persistent files, so it touches nothing of the machine's journal.
        for (const char* folder : {"/run/systemd", "/run/log", "/var/log/journal"}) {
            fs::create_directories(folder);
            if (::mount("tmpfs", folder, "tmpfs", 0, "mode=0755") != 0) {
                problem_ = std::string("tmpfs on ") + folder + ": " + std::strerror(errno);
                return;
            }
        }
        // The fresh tmpfs mounts are empty, so the subfolders journald uses are created after
        // mounting.
        fs::create_directories("/run/systemd/journal");
        fs::create_directories("/run/log/journal");
        char* argv[] = {journald.data(), nullptr};
        // Journald gets this process's environment. pid_ is reset on failure, so the destructor
        // signals nothing.
        if (::posix_spawn(&pid_, journald.c_str(), nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
            problem_ = "systemd-journald did not start";
            return;
        }
        // Polls up to 500 * 20 ms = 10 s for the stream socket, which shows that journald is ready
        // to take standard output.
        for (int n = 0; n < 500 && !fs::exists("/run/systemd/journal/stdout"); ++n) {
            std::this_thread::sleep_for(20ms);
        }
        if (!fs::exists("/run/systemd/journal/stdout")) {
            problem_ = "systemd-journald opened no stream socket";
        }
    }
    // Stops and reaps journald only when it was started.
    ~PrivateJournal() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    const std::string& Problem() const { return problem_; }

    // Every entry of this process, once at least count have arrived (or
    // after 10 s).
    std::vector<Entry> Entries(std::size_t count) const {
        std::vector<Entry> entries;
        // Each pass reopens the journal and rebuilds the list from scratch, so it sees everything
        // written so far. The loop ends at count entries or after 500 passes of 20 ms and returns
        // what the last pass read.
        for (int n = 0; n < 500 && entries.size() < count; ++n) {
            std::this_thread::sleep_for(20ms);
            entries.clear();
            sd_journal* journal = nullptr;
            // Opening fails while journald has written no file yet; the next pass tries again.
            if (sd_journal_open_directory(&journal, "/run/log/journal", 0) < 0) {
                continue;
            }
            // Keeps only the entries logged by this process's PID, which leaves out journald's own
            // messages.
            const std::string pid = "_PID=" + std::to_string(::getpid());
            sd_journal_add_match(journal, pid.c_str(), 0);
            SD_JOURNAL_FOREACH(journal) {
                Entry entry;
                const void* data = nullptr;
                std::size_t length = 0;
                // Each data item is "FIELD=value" and is split at the first '=', so a value keeps
                // any later '='.
                SD_JOURNAL_FOREACH_DATA(journal, data, length) {
                    const std::string field(static_cast<const char*>(data), length);
                    const auto equals = field.find('=');
                    entry[field.substr(0, equals)] = field.substr(equals + 1);
                }
                entries.push_back(entry);
            }
            sd_journal_close(journal);
        }
        return entries;
    }

private:
    // Stays -1 until journald is spawned; the destructor signals only a positive PID.
    pid_t pid_ = -1;
    std::string problem_;
};

// Standard output connected to the journal's stream as systemd connects a
// service's, with $JOURNAL_STREAM naming it; restored at the end.
class JournalStdout {
public:
    // The current standard output is duplicated first, so the destructor can put it back.
    JournalStdout() : saved_(::dup(STDOUT_FILENO)) {
        // Text buffered by stdio before the switch goes to the old output, not to the journal.
        std::fflush(stdout);
        // Opens a stream connection to journald, with its own identifier and info as the default
        // priority.
        const int stream = sd_journal_stream_fd("zz-journal-test", LOG_INFO, 0);
        // JOURNAL_STREAM holds the stream's "device:inode", which is how systemd marks a service's
        // standard output as the journal. Once copied onto descriptor 1, the stream descriptor is
        // closed.
        struct stat info {};
        ::fstat(stream, &info);
        ::dup2(stream, STDOUT_FILENO);
        ::close(stream);
        ::setenv("JOURNAL_STREAM",
                 (std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)).c_str(), 1);
    }
    ~JournalStdout() {
        // Text the test wrote reaches the journal stream before descriptor 1 is swapped back.
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        ::unsetenv("JOURNAL_STREAM");
    }

private:
    int saved_;
};

// Logs rows inside and outside two job scopes through a console link in journal style. It then
// reads the private journal back and compares each entry's message, priority and custom fields.
TEST(JournalFieldsTest, RowsOfAJobCarryItsFieldsAndTheirTextStaysAsItWas) {
    PrivateJournal journal;
    if (!journal.Problem().empty()) {
        GTEST_SKIP() << "no journal to read back: " << journal.Problem();
    }
    {
        JournalStdout out;
        ConsoleLink link(ConsoleLink::Style::Journal);
        EventLog::Instance().KeepRows(false);
        EventLog::Instance().Attach(&link);
        {
            // 7, "WZ 1/2026" and 3 appear as ZAVUZADA_JOB, ZAVUZADA_DOKUMENT and ZAVUZADA_MODULE
            // on every row logged until the scope closes.
            LogContextScope job({7, "WZ 1/2026", 3});
            AddLog("Pobieranie danych dla zadania JobID=[7]", 'L');
            // A two-line error becomes two journal entries, each with priority 3 and the job's
            // fields.
            LogError("TExportJob", "Błąd wykonywania JobID=[7]: pierwszy\ndrugi");
        }
        AddLog("Oczekiwanie na zadania", 'L');
        {
            // An empty document and a module of 0 leave those fields out, while the job number
            // still appears.
            LogContextScope job({8, "", 0});  // before its row was read
            LogOk("Pobrano zadanie JobID=[8]");
        }
        // Flushed before the link is detached and standard output restored, so every row has
        // reached the journal stream.
        link.Flush();
        EventLog::Instance().Detach();
    }

    // Priorities follow the syslog levels: rows of kind 'L' get 6 (info), LogOk 5 (notice),
    // LogError 3 (err).
    const struct {
        std::string message;
        std::string priority;
        std::string job, dokument, module;  // "" where the field must be absent
    } expected[] = {
        {"Pobieranie danych dla zadania JobID=[7]", "6", "7", "WZ 1/2026", "3"},
        {"TExportJob Błąd wykonywania JobID=[7]: pierwszy", "3", "7", "WZ 1/2026", "3"},
        {"drugi", "3", "7", "WZ 1/2026", "3"},
        {"Oczekiwanie na zadania", "6", "", "", ""},
        {"Pobrano zadanie JobID=[8]", "5", "8", "", ""},
    };
    // Waits for these five entries; any further entry from this process would fail the size check.
    const std::vector<Entry> entries = journal.Entries(std::size(expected));
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const auto& want = expected[n];
        // Kept as a copy because operator[] inserts an empty value for a missing field, so an
        // absent field compares equal to "".
        Entry got = entries[n];
        SCOPED_TRACE(want.message);
        EXPECT_EQ(got["MESSAGE"], want.message);
        EXPECT_EQ(got["PRIORITY"], want.priority);
        EXPECT_EQ(got["ZAVUZADA_JOB"], want.job);
        EXPECT_EQ(got["ZAVUZADA_DOKUMENT"], want.dokument);
        EXPECT_EQ(got["ZAVUZADA_MODULE"], want.module);
        // Every entry carries this program's short name as identifier, not the "zz-journal-test"
        // name given to the stream.
        EXPECT_EQ(got["SYSLOG_IDENTIFIER"], program_invocation_short_name);
    }
}

}  // namespace
}  // namespace zz
