// The server with its link to the database cut or black-holed by a proxy of
// the test's own, while idle, while a job generates and while jobs are
// delivered: the failure is reported within seconds, a stop is served while
// nothing answers, and once the link is back every job ends delivered, none
// lost and at most the one on the wire delivered twice.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/net/TcpProxy.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Mode = TcpProxy::Mode;

enum class Moment { Idle, Generation, Delivery };

int ErrorRows(const std::string& output) {
    std::istringstream lines(output);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.rfind("<3>", 0) == 0 ? 1 : 0;
    }
    return count;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

class DatabaseLinkTest : public ServerFixture {
public:
    static void SetUpTestSuite() {
        ServerFixture::SetUpTestSuite();
        proxy_ = TcpProxy::ForFirebird();
        PointAt(proxy_->Host());
    }
    static void TearDownTestSuite() {
        proxy_.reset();
        ServerFixture::TearDownTestSuite();
    }

protected:
    static inline std::unique_ptr<TcpProxy> proxy_;
};

TEST_F(DatabaseLinkTest, CutOrBlackHoledLinkIsReportedStopIsServedAndEveryJobEndsDelivered) {
    const std::string marker = WriteSlowScript();
    struct Case {
        const char* what;
        Mode cut;
        Moment moment;
    };
    const Case cases[] = {
        {"cut while idle", Mode::Drop, Moment::Idle},
        {"cut during generation", Mode::Drop, Moment::Generation},
        {"cut during deliveries", Mode::Drop, Moment::Delivery},
        {"black hole while idle", Mode::BlackHole, Moment::Idle},
        {"black hole during generation", Mode::BlackHole, Moment::Generation},
        {"black hole during deliveries", Mode::BlackHole, Moment::Delivery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        fs::remove(marker);
        AddModule(c.moment == Moment::Generation ? "slow.php" : "job.php");
        const int jobs = c.moment == Moment::Idle ? 3 : c.moment == Moment::Generation ? 1 : 20;
        if (c.moment != Moment::Idle) {
            QueueJobs(jobs);
        }
        auto server = std::make_unique<ServerProcess>(Home(), "link");
        switch (c.moment) {
            case Moment::Idle:
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        return server->Output().find("[Stan] Oczekiwanie na zadania") !=
                               std::string::npos;
                    },
                    30s))
                    << server->Output();
                break;
            case Moment::Generation:
                ASSERT_TRUE(WaitUntil([&] { return fs::exists(marker); }, 30s)) << server->Output();
                break;
            case Moment::Delivery:
                ASSERT_TRUE(WaitUntil([&] { return NewMails() >= 5; }, 60s)) << server->Output();
                break;
        }

        const int errorsBefore = ErrorRows(server->Output());
        const auto cut = Clock::now();
        proxy_->SetMode(c.cut);
        // Idle, the next poll comes up to one interval (3 s) after the cut and
        // is given up after a failed probe (under 1 s): about 4 s. The bound
        // leaves room for a loaded machine; the printed figure is the measure.
        ASSERT_TRUE(WaitUntil([&] { return ErrorRows(server->Output()) > errorsBefore; }, 10s))
            << server->Output();
        const double reported = Seconds(Clock::now() - cut);
        double stopped = -1;
        if (c.cut == Mode::BlackHole) {
            // Nothing answers and nothing closes: the stop is served all the same.
            const auto signalled = Clock::now();
            server->Signal(SIGTERM);
            const std::optional<int> code = server->Wait(2s);
            ASSERT_TRUE(code.has_value()) << server->Output();
            EXPECT_EQ(*code, 0) << server->Output();
            stopped = Seconds(Clock::now() - signalled);
            proxy_->SetMode(Mode::Forward);
            server = std::make_unique<ServerProcess>(Home(), "link");
        } else {
            std::this_thread::sleep_for(2s);
            proxy_->SetMode(Mode::Forward);
        }
        if (c.moment == Moment::Idle) {
            QueueJobs(jobs);
        }
        ASSERT_TRUE(WaitUntil([&] { return Waiting() == 0; }, 90s)) << server->Output();
        EXPECT_EQ(db_->ScalarInt("select count(*) from vex_job where status<>'ejsSent'"), 0);
        int empty = 0;
        int duplicates = 0;
        const auto byJob = MailsByJob(&empty);
        for (const auto& [name, count] : byJob) {
            duplicates += count - 1;
        }
        EXPECT_EQ(static_cast<int>(byJob.size()), jobs);
        EXPECT_EQ(empty, 0);
        EXPECT_LE(duplicates, 1);
        std::printf("%s: error row after %.1f s, stop served in %.1f s, %d job(s), %d twice\n",
                    c.what, reported, stopped, jobs, duplicates);
        server->Signal(SIGTERM);
        EXPECT_EQ(server->Wait(30s), std::optional<int>(0)) << server->Output();
    }
}

}  // namespace
}  // namespace zz::test
