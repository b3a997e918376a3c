// zavuzada-server --status: what the database holds, in lines for a person,
// with no server running and beside one that runs the jobs.
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/common/WaitUntil.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;

// Fixture for the status tests: ServerFixture supplies the database handle, AddModule, Home and
// RunServerCommand, and Job adds rows to VEX_JOB in the state a finished worker would leave them.
class StatusCommandTest : public ServerFixture {
protected:
    // A job of the given state and error text, as the worker leaves it.
    std::int64_t Job(const std::string& dokument, int kon, const std::string& status,
                     const std::string& errmsg = "") {
        // The job is queued through the procedure itself, so a row appears only when the
        // contractor has a module whose mask holds the document type; AddModule must come first.
        db_->Exec("execute procedure prc_vex_dokinsert('" + dokument + "', " + std::to_string(kon) +
                  ")");
        // The newest job is taken as the highest JOBID, which holds because new rows are numbered
        // highest plus one.
        const std::int64_t job = db_->ScalarInt("select max(jobid) from vex_job");
        // Setting the state afterwards lets the table's trigger stamp the date column that belongs
        // to that state.
        db_->Exec("update vex_job set status='" + status + "', errmsg='" + errmsg +
                  "' where jobid=" + std::to_string(job));
        return job;
    }
};

std::string Nr(std::int64_t job) {
    // Example: job 42 prints as nr=[42], the form --status uses for every job number.
    return "nr=[" + std::to_string(job) + "]";
}

TEST_F(StatusCommandTest, PrintsWhatTheDatabaseHolds) {
    // The ERP queues jobs only for contractors with a module.
    AddModule("job.php");
    // Contractor 2 gets a module for FV and OF, so the jobs for FV 7/2026 and OF 4/2026 are queued
    // as well.
    AddModule("job.php", 2, "FV OF");
    // Generated and waiting for delivery (the table stamps DATA of an ejsIdle row itself).
    const auto waiting = Job("WZ 1/2026", 1, "ejsDone");
    const auto sent = Job("FV 7/2026", 2, "ejsSent");
    const auto firstError = Job("WZ 2/2026", 1, "ejsError", "Moduł nie jest typu dll lub php");
    const auto lastError = Job("OF 4/2026", 2, "ejsError", "Błąd podczas wysyłania maila, x");
    // 3 / 1440.0 of a day is three minutes, so the oldest waiting job must be reported as waiting
    // 3 min.
    db_->Exec("update vex_job set data = current_timestamp - 3 / 1440.0 where jobid=" +
              std::to_string(waiting));

    // No server process runs in this test, so no computer runs the jobs and the status must say
    // "nikt".
    const CommandResult result = RunServerCommand(Home(), {"--status"});
    ASSERT_EQ(result.code, 0) << result.output;
    // The counts cover the four jobs by state, and the two errors come newest first. The delivery
    // line stops before its time, which changes from run to run.
    const std::string expected[] = {
        "Zadania: ejsDone 1, ejsError 2, ejsIdle 0, ejsSent 1\n",
        "Najstarsze oczekujące zadanie: " + Nr(waiting) +
            " dokument=[WZ 1/2026] (ejsDone), czeka 3 min\n",
        "Ostatnia wysyłka: " + Nr(sent) + " dokument=[FV 7/2026] o ",
        "Zadania wykonuje: nikt\n",
        "Ostatnie błędy:\n  " + Nr(lastError) +
            " dokument=[OF 4/2026]: Błąd podczas wysyłania maila, x\n  " + Nr(firstError) +
            " dokument=[WZ 2/2026]: Moduł nie jest typu dll lub php\n",
    };
    // Each expected part is looked up on its own, so the order of the lines is not checked.
    for (const std::string& line : expected) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }

    // Each case names the job argument, the exit code and a part of the output; a missing job and
    // a non-numeric argument both end with code 1.
    const struct {
        std::string argument;
        int code;
        std::string part;
    } jobs[] = {
        {std::to_string(lastError), 0,
         "Zadanie " + Nr(lastError) + " dokument=[OF 4/2026], kontrahent=[2]\nStatus: ejsError"},
        {std::to_string(lastError), 0, "Błąd: Błąd podczas wysyłania maila, x\n"},
        {"999", 1, "Brak zadania nr=[999]\n"},
        {"12a", 1, "Nieprawidłowy numer zadania: 12a\n"},
    };
    for (const auto& job : jobs) {
        const CommandResult one = RunServerCommand(Home(), {"--status", job.argument});
        EXPECT_EQ(one.code, job.code) << one.output;
        EXPECT_NE(one.output.find(job.part), std::string::npos) << job.part << "\n" << one.output;
    }
}

TEST_F(StatusCommandTest, NamesTheComputerOfTheServerThatRunsTheJobs) {
    ServerProcess server(Home(), "status");
    // The worker writes its owner only after it has started, so the test waits up to 30 s for that
    // row before asking for the status.
    ASSERT_TRUE(
        WaitUntil([&] { return !db_->Scalar("select owner from vex_worker").empty(); }, 30s))
        << server.Output();
    // The zeroed buffer and the size passed minus one keep the name terminated even when
    // gethostname cuts it.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const CommandResult result = RunServerCommand(Home(), {"--status"});
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find("Zadania wykonuje: " + std::string(host) + "\n"),
              std::string::npos)
        << result.output;
}

}  // namespace
}  // namespace zz::test
