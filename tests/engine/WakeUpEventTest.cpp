// The wake-up event against another local user: a name that user made first
// (for us or for everyone) is never used and never stops the worker; one
// error row says so and wake-ups from within the process still arrive.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "base/EventLog.h"
#include "engine/WakeUpEvent.h"
#include "tests/support/common/CaptureLink.h"
#include "tests/support/common/OtherUser.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;

int ErrorRows() {
    int rows = 0;
    for (const LogRow& row : EventLog::Instance().Rows()) {
        rows += row.kind == 'R' && row.text.find("Zdarzenie budzenia ") != std::string::npos;
    }
    return rows;
}

TEST(WakeUpEvent, ANameAnotherUserMadeFirstIsLeftAloneAndTheWorkerStillWakes) {
    if (!CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    CaptureLink link;
    EventLog::Instance().Attach(&link);
    EventLog::Instance().Clear();
    const std::string base = "/zz-wake-" + std::to_string(::getpid()) + "-";
    const std::atomic<bool> never{false};
    for (const mode_t mode : {0600, 0666}) {
        SCOPED_TRACE(mode);
        const std::string name = base + std::to_string(mode);
        const OtherUserProcess other([&] {
            const mode_t old = ::umask(0);
            sem_t* sem = sem_open(name.c_str(), O_CREAT | O_EXCL, mode, 0);
            ::umask(old);
            return sem == SEM_FAILED ? "failed" : "made";
        });
        ASSERT_EQ(other.Report(), "made");

        WakeUpEvent event(name);  // no longer throws, nor aborts the server
        EXPECT_FALSE(event.Shared());
        EXPECT_NE(event.Problem(), "");
        event.Post();
        EXPECT_TRUE(event.Wait(5s, never)) << "a wake-up from within the process arrives";
        // The other user's semaphore got nothing from us.
        sem_t* theirs = sem_open(name.c_str(), 0);
        ASSERT_NE(theirs, SEM_FAILED);
        int value = -1;
        sem_getvalue(theirs, &value);
        EXPECT_EQ(value, 0);
        sem_close(theirs);
        sem_unlink(name.c_str());
    }
    EXPECT_EQ(ErrorRows(), 1) << "one row per process, however often the event is opened";
    EXPECT_EQ(link.errorIndications, 1);

    // A name of our own is shared as before.
    const std::string own = base + "own";
    WakeUpEvent event(own);
    EXPECT_TRUE(event.Shared());
    WakeUpEvent(own).Post();
    EXPECT_TRUE(event.Wait(5s, never));
    sem_unlink(own.c_str());
    EventLog::Instance().Detach();
}

// The default name belongs to the user and the program folder.
TEST(WakeUpEvent, DefaultNameIsPerUserAndProgramFolder) {
    ::unsetenv("ZAVUZADA_EVENT_NAME");
    ::setenv("ZAVUZADA_HOME", "/srv/a/", 1);
    const std::string a = WakeUpEvent::Name();
    ::setenv("ZAVUZADA_HOME", "/srv/b/", 1);
    const std::string b = WakeUpEvent::Name();
    EXPECT_EQ(a.rfind("/JobListEvent." + std::to_string(::geteuid()) + ".", 0), 0u) << a;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find('/', 1), std::string::npos) << "one name, no folder";
    ::unsetenv("ZAVUZADA_HOME");
}

}  // namespace
}  // namespace zz::test
