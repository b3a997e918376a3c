// /healthz and /metrics of the server as a process, against the real host
// database and SMTP peer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "config/IniFile.h"
#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/net/HttpClient.h"
#include "tests/support/net/TcpProxy.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;

class OperationsTest : public ServerFixture {
protected:
    void TearDown() override {
        db_->Exec("delete from mat_cfg where parametr='VEX_RETRY'");
        PointAt("127.0.0.1");
    }

    static std::string Url(int port, const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // A job that waits for its next delivery attempt, queued minutes ago.
    void QueueWaitingSince(int minutes) {
        // Subtracting minutes / 1440.0 days from now back-dates the job. For example, 7 gives
        // about 0.00486 days, which is 7 minutes. next_try lies ahead, so the job stays waiting.
        db_->Exec(
            "insert into vex_job(jobid, dokument, kon, data, status, errmsg, attempts, next_try) "
            "values(0, 'WZ 1/2026', 1, current_timestamp - " +
            std::to_string(minutes) + " / 1440.0, 'ejsDone', '', 1, current_timestamp + 1)");
    }
};

// The value of the sample whose line starts with name and holds every part;
// NaN when there is none.
double Sample(const std::string& scrape, const std::string& name,
              const std::vector<std::string>& parts = {}) {
    std::istringstream lines(scrape);
    for (std::string line; std::getline(lines, line);) {
        // The name must be followed by a space, '{' or the end of the line. This keeps
        // "zavuzada_jobs" from matching a longer metric name, and "#" comment lines never match.
        if (line.rfind(name, 0) != 0 ||
            (line.size() > name.size() && line[name.size()] != ' ' && line[name.size()] != '{')) {
            continue;
        }
        bool all = true;
        for (const std::string& part : parts) {
            // Each part is a plain substring anywhere in the line, and the first line that holds
            // all of them wins.
            all = all && line.find(part) != std::string::npos;
        }
        if (all) {
            // The value is the text after the last space, so `zavuzada_jobs{status="ejsSent"} 2`
            // gives 2.
            return std::strtod(line.c_str() + line.rfind(' ') + 1, nullptr);
        }
    }
    // NaN compares false, so EXPECT_EQ, EXPECT_GE and EXPECT_GT all fail when the sample is
    // missing.
    return std::nan("");
}

// promtool's verdict on a scrape: its output, empty when it found nothing.
std::string Promtool(const std::string& scrape, int* code) {
    const std::string path = testing::TempDir() + "zz-scrape.txt";
    std::ofstream(path) << scrape;
    // The scrape goes through a file because popen gives a pipe in one direction only, here
    // promtool's output.
    FILE* pipe = ::popen(("promtool check metrics < " + path + " 2>&1").c_str(), "r");
    std::string output;
    char buf[256];
    while (pipe != nullptr && std::fgets(buf, sizeof buf, pipe) != nullptr) {
        output += buf;
    }
    *code = pipe != nullptr ? ::pclose(pipe) : -1;
    return output;
}

// Jobs of each end state: sent, failed in generation, waiting for another
// delivery attempt after their server refused the connection. The scrape is
// valid Prometheus text and carries what those jobs left.
TEST_F(OperationsTest, MetricsCarryWhatJobsOfEveryEndStateLeft) {
    AddModule("job.php");
    // This module's job is the one expected to end in ejsError.
    AddModule("missing.php", 2, "FV");
    AddModule("job.php", 2, "OF");
    // Nothing listens on port 1: the delivery fails for a passing reason.
    db_->Exec(
        "update vex_mod set smtp_dedicated='T', smtp_host='127.0.0.1', smtp_port=1, "
        "smtp_email='serwer@hurtpol.example' where dokmask='OF'");
    db_->Exec("insert into mat_cfg(parametr, wartosc) values('VEX_RETRY', '3')");
    // Two queued jobs plus the two documents make four generations. Three of them reach delivery:
    // two sent and one refused.
    QueueJobs(2);
    db_->Exec("execute procedure prc_vex_dokinsert('FV 7/2026', 2)");
    db_->Exec("execute procedure prc_vex_dokinsert('OF 4/2026', 2)");

    ServerProcess server(Home(), "metrics");
    const int port = WaitForHttpPort(server);
    ASSERT_NE(port, 0) << server.Output();
    // Waits for all four end states: two sent, one failed, and one that made exactly one attempt.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return db_->ScalarInt("select count(*) from vex_job where status='ejsSent'") == 2 &&
                   db_->ScalarInt("select count(*) from vex_job where status='ejsError'") == 1 &&
                   db_->ScalarInt("select count(*) from vex_job where attempts=1") == 1;
        },
        60s))
        << server.Output();

    const HttpReply reply = Get(Url(port, "/metrics"));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.headers.at("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    int code = 0;
    const std::string verdict = Promtool(reply.body, &code);
    EXPECT_EQ(code, 0) << verdict << reply.body;
    // Empty output means promtool reported no problems in the scrape.
    EXPECT_EQ(verdict, "") << reply.body;

    const std::string global = "127.0.0.1:" + std::to_string(smtp_->Port()) + "\"";
    const struct {
        std::string name;
        std::vector<std::string> parts;
        double value;
    } expected[] = {
        {"zavuzada_jobs", {"\"ejsSent\""}, 2},
        {"zavuzada_jobs", {"\"ejsError\""}, 1},
        {"zavuzada_jobs", {"\"ejsDone\""}, 1},
        {"zavuzada_jobs", {"\"ejsIdle\""}, 0},
        {"zavuzada_deliveries_total", {global, "result=\"sent\""}, 2},
        {"zavuzada_deliveries_total", {global, "result=\"failed\""}, 0},
        {"zavuzada_deliveries_total", {"127.0.0.1:1\"", "result=\"retrying\""}, 1},
        {"zavuzada_deliveries_total", {"127.0.0.1:1\"", "result=\"sent\""}, 0},
        {"zavuzada_generation_seconds_count", {}, 4},
        {"zavuzada_generation_seconds_bucket", {"le=\"+Inf\""}, 4},
        {"zavuzada_delivery_seconds_count", {}, 3},
        {"zavuzada_worker_active", {}, 1},
        {"zavuzada_worker_standby", {}, 0},
        {"zavuzada_database_up", {}, 1},
        {"zavuzada_open_incidents", {}, 2},  // the generator and the module's server
        {"zavuzada_build_info", {"version=\""}, 1},
    };
    for (const auto& sample : expected) {
        EXPECT_EQ(Sample(reply.body, sample.name, sample.parts), sample.value)
            << sample.name << " " << (sample.parts.empty() ? "" : sample.parts[0]) << "\n"
            << reply.body;
    }
    // Values that vary between runs are only bounded. A Unix time above 1.7e9 shows a real
    // timestamp rather than zero.
    EXPECT_GE(Sample(reply.body, "zavuzada_generator_children_started_total"), 1);
    EXPECT_GT(Sample(reply.body, "zavuzada_last_delivery_timestamp_seconds"), 1.7e9);
    EXPECT_GE(Sample(reply.body, "zavuzada_oldest_waiting_job_seconds"), 0);
    // The text "smtppass" must appear nowhere in the scrape.
    EXPECT_EQ(reply.body.find("smtppass"), std::string::npos);
}

// 200 while the server runs the jobs; 503 with the reason once a job has
// waited longer than healthmaxage, and while the database does not answer.
TEST_F(OperationsTest, HealthzFollowsTheOldestWaitingJobAndTheDatabase) {
    // Sending the database connection through a proxy lets the test cut it while the server keeps
    // running.
    const auto proxy = TcpProxy::ForFirebird();
    PointAt(proxy->Host());
    IniFile ini = IniFile::Load(Home() + "config.ini");
    // With a five-minute limit, a job waiting 4 minutes passes and one waiting 7 minutes fails.
    ini.Write("config", "healthmaxage", "5");
    ini.Save(Home() + "config.ini");

    ServerProcess server(Home(), "health");
    const int port = WaitForHttpPort(server);
    ASSERT_NE(port, 0) << server.Output();
    HttpReply reply;
    // Polls /healthz until both the status and the body part match, and keeps the last reply for
    // the failure message.
    const auto answers = [&](long status, const std::string& part) {
        return WaitUntil(
            [&] {
                reply = Get(Url(port, "/healthz"));
                return reply.status == status && reply.body.find(part) != std::string::npos;
            },
            30s);
    };
    ASSERT_TRUE(answers(200, "\"status\":\"ok\"")) << reply.body << server.Output();
    EXPECT_EQ(reply.headers.at("content-type").rfind("application/json", 0), 0u);
    EXPECT_NE(reply.body.find("\"role\":\"active\""), std::string::npos) << reply.body;

    QueueWaitingSince(4);
    EXPECT_TRUE(answers(200, "\"oldestWaitingSeconds\":")) << reply.body;
    db_->Exec("delete from vex_job");
    QueueWaitingSince(7);
    // 7 minutes is 420 s, which exceeds 300 s; HealthProblem reports 420 / 60 = 7.
    EXPECT_TRUE(answers(503, "Zadanie czeka od 7 min, dłużej niż 5 min")) << reply.body;
    db_->Exec("delete from vex_job");
    EXPECT_TRUE(answers(200, "\"status\":\"ok\"")) << reply.body;

    proxy->SetMode(TcpProxy::Mode::Drop);
    // The reason carries the database error text after HealthProblem's own prefix.
    EXPECT_TRUE(answers(503, "Brak połączenia z bazą danych")) << reply.body;
    EXPECT_NE(reply.body.find("\"database\":false"), std::string::npos) << reply.body;
    proxy->SetMode(TcpProxy::Mode::Forward);
    // Health must recover without a restart once the proxy forwards again.
    EXPECT_TRUE(answers(200, "\"status\":\"ok\"")) << reply.body;
}

}  // namespace
}  // namespace zz::test
