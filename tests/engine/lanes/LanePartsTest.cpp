// The parts of the delivery lanes that decide without a database: the key of
// a destination, the order in which waiting jobs are generated, the status
// text of the work under way, and the order in which lanes deliver.
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/lanes/DeliveryLanes.h"
#include "engine/lanes/Destination.h"
#include "engine/lanes/GenerationQueue.h"
#include "engine/lanes/StatusBoard.h"

namespace zz::test {
namespace {

// Each case gives a module's destination columns and the key expected. An sfEMail module marked
// "N" takes the global login, server and port, and so does a send form that is neither mail nor
// ftp. A module marked "T" takes its own, so the spaced, mixed-case server and login of the second
// case become a trimmed, lowercased key.
TEST(LaneParts, DestinationIsTheServerADeliveryTalksTo) {
    ConfigValues globals;
    // The global server is given with a capital letter, and the expected keys are all lowercase,
    // so the host is shown to be lowercased.
    globals.smtpsrv = "Poczta.Hurtpol.example";
    globals.smtpport = 587;
    globals.smtplogin = "biuro";
    struct Case {
        const char* what;
        DestinationColumns module;
        const char* key;
    };
    const Case cases[] = {
        {"global account",
         {"sfEMail", "N", "smtp.partner.example", 25, "jan", "", 0},
         "smtp biuro@poczta.hurtpol.example:587"},
        {"own server",
         {"sfEMail", "T", " SMTP.Partner.example ", 2525, " jan ", "", 0},
         "smtp jan@smtp.partner.example:2525"},
        {"own server, another account",
         {"sfEMail", "T", "smtp.partner.example", 2525, "ewa", "", 0},
         "smtp ewa@smtp.partner.example:2525"},
        {"unknown send form mails",
         {"sfFax", "N", "", 0, "", "ftp.partner.example", 21},
         "smtp biuro@poczta.hurtpol.example:587"},
        {"ftp",
         {"sfFtp", "T", "smtp.partner.example", 25, "jan", "FTP.Partner.example", 21},
         "ftp ftp.partner.example:21"},
        {"ftp, another port",
         {"sfFtp", "N", "", 0, "", "ftp.partner.example", 2121},
         "ftp ftp.partner.example:2121"},
    };
    for (const Case& c : cases) {
        // The case's label is streamed so that a failure names which case broke.
        EXPECT_EQ(DestinationKey(c.module, globals), c.key) << c.what;
    }
}

// Jobs 7, 3, 5, 4 and 9 wait for destinations b, a, b, a and c. Take hands back the lowest job
// whose destination the callback admits, so the order is 3, then 5, 7 and 9 while a is full, and 4
// only once a has room again.
TEST(LaneParts, GenerationTakesTheLowestJobAmongTheDestinationsWithRoom) {
    GenerationQueue queue;
    for (const auto& [job, destination] : std::vector<std::pair<int, const char*>>{
             {7, "b"}, {3, "a"}, {5, "b"}, {4, "a"}, {9, "c"}}) {
        queue.Add(job, destination);
    }
    queue.Add(3, "c");  // already waiting: keeps its place
    std::set<std::string> full;
    // A Take that finds nothing maps to 0, which no job here uses.
    const auto take = [&] {
        const auto entry = queue.Take([&](const std::string& to) { return !full.contains(to); });
        return entry ? entry->jobId : 0;
    };
    EXPECT_EQ(take(), 3);
    full.insert("a");  // a's lane has no room: b and c go on in job order
    EXPECT_EQ(take(), 5);
    EXPECT_EQ(take(), 7);
    EXPECT_EQ(take(), 9);
    // Only job 4 is left and its lane is full, so Take gives nothing rather than skipping the room
    // check.
    EXPECT_EQ(take(), 0);
    EXPECT_TRUE(queue.Holds(4));
    full.clear();
    EXPECT_EQ(take(), 4);
    EXPECT_TRUE(queue.Empty());
}

TEST(LaneParts, StatusTextNamesTheJobGeneratedAndThoseDelivered) {
    struct Case {
        std::optional<int> generating;
        std::set<int> delivering;
        const char* text;
    };
    // The delivering jobs are a std::set, so {15, 12} is listed as 12, 15. One job takes the
    // singular wording and more take the plural. When both parts are present they are joined by a
    // semicolon and the second starts in lowercase.
    const Case cases[] = {
        {std::nullopt, {}, ""},
        {13, {}, "Wykonuję zadanie nr 13"},
        {std::nullopt, {12}, "Wysyłam dokumenty zadania nr 12"},
        {std::nullopt, {15, 12}, "Wysyłam dokumenty zadań nr 12, 15"},
        {13, {12}, "Wykonuję zadanie nr 13; wysyłam dokumenty zadania nr 12"},
        {16, {15, 12, 14}, "Wykonuję zadanie nr 16; wysyłam dokumenty zadań nr 12, 14, 15"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusBoard::Text(c.generating, c.delivering), c.text);
    }
}

// Records the order of deliveries; the write-back of the job named fails.
class RecordedJob : public LaneJob {
public:
    RecordedJob(int jobId, std::vector<int>& order, std::mutex& lock, int failing = 0)
        : jobId_(jobId), order_(order), lock_(lock), failing_(failing) {}
    int JobId() const override { return jobId_; }
    // Records its job under the shared lock and reports failure only for the job named as failing;
    // the default 0 matches none of the ids 1 to 5.
    bool Deliver() override {
        std::lock_guard guard(lock_);
        order_.push_back(jobId_);
        return jobId_ != failing_;
    }

private:
    int jobId_;
    std::vector<int>& order_;
    std::mutex& lock_;
    int failing_;
};

// Lane a holds 1, 2, 5 and lane b holds 3, 4, so the head-of-lane rule gives 1, then 2 (2 is below
// 3), 3 (3 is below 5), 4 and 5. A failed write-back halts after that job and keeps it among those
// left. A missing lease halts before any delivery. A stop delivers nothing yet does not halt.
TEST(LaneParts, OneDeliveryAtATimeGoesInJobOrderUntilAStopALostLeaseOrAFailedWriteBack) {
    struct Case {
        const char* what;
        bool stop;
        bool mayStart;  // the worker holds the lease
        int failing;    // the job whose write-back fails
        std::vector<int> delivered;
        std::vector<int> left;
        bool halted;
    };
    const Case cases[] = {
        {"all written", false, true, 0, {1, 2, 3, 4, 5}, {}, false},
        {"write-back of 2 failed", false, true, 2, {1, 2}, {2, 3, 4, 5}, true},
        {"lease not held", false, false, 0, {}, {1, 2, 3, 4, 5}, true},
        {"stop", true, true, 0, {}, {1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> stop{c.stop};
        StatusBoard board;
        std::vector<int> order;
        std::mutex lock;
        DeliveryLanes lanes(
            1, stop, [&c] { return c.mayStart; }, board);
        // Handed while the first is delivered: then the lane whose first job
        // has the lowest number goes next.
        {
            // Holding the lock that Deliver takes makes the first delivery wait until all five
            // jobs are handed, so every later choice is made between full lanes.
            std::lock_guard guard(lock);
            for (const auto& [job, to] : std::vector<std::pair<int, const char*>>{
                     {1, "a"}, {3, "b"}, {2, "a"}, {4, "b"}, {5, "a"}}) {
                lanes.Hand(to, std::make_unique<RecordedJob>(job, order, lock, c.failing));
            }
        }
        std::vector<int> left;
        // Close returns the jobs not delivered, and their order is what is checked against left.
        for (const auto& job : lanes.Close([] {})) {
            left.push_back(job->JobId());
        }
        EXPECT_EQ(order, c.delivered);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(lanes.Halted(), c.halted);
    }
}

}  // namespace
}  // namespace zz::test
