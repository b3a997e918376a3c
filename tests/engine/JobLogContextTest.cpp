// The rows logged for a job carry the job, its document and its module (the
// journal's fields), on the worker's thread and in the delivery lanes alike;
// rows of the worker's own cycle carry none.
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "base/EventLog.h"
#include "tests/engine/JobEngineFixture.h"

namespace zz::test {
namespace {

class Tap : public ILogTap {
public:
    Tap() { EventLog::Instance().AddTap(this); }
    ~Tap() { EventLog::Instance().RemoveTap(this); }
    void MessageAdded(const LogMessage& message) override {
        std::lock_guard guard(lock_);
        messages_.push_back(message);
    }
    std::vector<LogMessage> Messages() {
        std::lock_guard guard(lock_);
        return messages_;
    }

private:
    std::mutex lock_;
    std::vector<LogMessage> messages_;
};

class JobLogContextTest : public JobEngineTest {};

TEST_F(JobLogContextTest, RowsOfAJobCarryItsJobDocumentAndModule) {
    const int mod = AddModule(1, "WZ", "sample_script.php", "sfEMail");
    const int job = Queue("WZ 1/2026", 1);
    Tap tap;
    RunWorkerUntilIdle();
    ASSERT_EQ(Status(job), "ejsSent");

    const struct {
        std::string row;
        LogContext context;
    } cases[] = {
        // Logged before the row was read: the job alone.
        {"Pobieranie danych dla zadania JobID=[" + std::to_string(job) + "]", {job, "", 0}},
        {"Poprawnie załadowane dane dla dokumentu=[WZ 1/2026]", {job, "WZ 1/2026", mod}},
        {"Wysyłam maila z dokumentami", {job, "WZ 1/2026", mod}},  // in the lane
        {"Mail został wysłany", {job, "WZ 1/2026", mod}},
        {"Obiekty programu w bazie danych są aktualne", {0, "", 0}},
    };
    const std::vector<LogMessage> messages = tap.Messages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto found = std::find_if(messages.begin(), messages.end(),
                                        [&](const auto& m) { return m.text.rfind(c.row, 0) == 0; });
        ASSERT_NE(found, messages.end());
        EXPECT_EQ(found->context.job, c.context.job);
        EXPECT_EQ(found->context.dokument, c.context.dokument);
        EXPECT_EQ(found->context.module, c.context.module);
    }
}

}  // namespace
}  // namespace zz::test
