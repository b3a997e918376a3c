/*
 * Implements the shared window-test fixture. TestBoxes installs itself as the message-box handler
 * for its lifetime, records each box and answers questions from queued answers, then from a rule,
 * else No. JobsDatabase installs the schema, drops the boxes the install raised and seeds VEX_JOB
 * with ten jobs in four states; Status and Count read them back by SQL. WriteUnreachableConfig
 * points config.ini at a host that refuses, and WaitUntil keeps the Qt event loop turning while a
 * test waits for a condition.
 */
#include "GuiFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>

#include "config/Config.h"
#include "db/schema/ResPatches.h"

namespace zz::test {

TestBoxes::TestBoxes() {
    SetMessageBoxes(this);
}

TestBoxes::~TestBoxes() {
    SetMessageBoxes(nullptr);
}

// The action is copied under the lock but run outside it, so it may call Shown, Answer or Show
// itself without locking the mutex twice; kinds other than the two question kinds always return
// true.
bool TestBoxes::Show(BoxKind kind, const std::string& text, const std::string& caption) {
    Box box{kind, text, caption};
    std::function<void(const Box&)> whileOpen;
    {
        std::lock_guard guard(lock_);
        shown_.push_back(box);
        whileOpen = whileOpen_;
    }
    if (whileOpen)
        whileOpen(box);
    std::lock_guard guard(lock_);
    if (kind != BoxKind::Question && kind != BoxKind::WarningQuestion)
        return true;
    // Queued answers come before the rule; e.g. after Answer({true}) two questions get Yes, then
    // the rule's result, or No without a rule.
    if (!answers_.empty()) {
        const bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return rule_ ? rule_(box) : false;
}

void TestBoxes::Answer(std::vector<bool> answers) {
    std::lock_guard guard(lock_);
    // Replaces the queue: answers left from earlier are dropped.
    answers_.assign(answers.begin(), answers.end());
}

void TestBoxes::SetRule(std::function<bool(const Box&)> rule) {
    std::lock_guard guard(lock_);
    rule_ = std::move(rule);
}

void TestBoxes::WhileOpen(std::function<void(const Box&)> action) {
    std::lock_guard guard(lock_);
    whileOpen_ = std::move(action);
}

std::vector<TestBoxes::Box> TestBoxes::Shown() const {
    std::lock_guard guard(lock_);
    return shown_;
}

int TestBoxes::CountWithCaption(const std::string& caption) const {
    std::lock_guard guard(lock_);
    int count = 0;
    for (const Box& box : shown_)
        count += box.caption == caption;
    return count;
}

void TestBoxes::Forget() {
    std::lock_guard guard(lock_);
    shown_.clear();
}

std::string TestHome() {
    return std::getenv("ZAVUZADA_HOME");
}

JobsDatabase::JobsDatabase(TestBoxes& boxes) : db_("gui") {
    db_.PointConfigHere();
    const ConfigValues config = AppConfig().Values();
    // The first installation announces itself with an information box.
    InstallPatches(config.databaseip, config.databaseloc, config.login, config.pass);
    // Drops the box the installation raised, so the record starts empty.
    boxes.Forget();
    ResetJobs();
}

void JobsDatabase::ResetJobs() {
    // Clears every job first, so a rerun leaves exactly the ten rows below.
    db_.Exec("delete from VEX_JOB");
    struct Job {
        int id;
        const char* state;
    };
    const Job jobs[] = {{1, "ejsIdle"},  {2, "ejsIdle"},  {3, "ejsDone"},  {4, "ejsSent"},
                        {5, "ejsSent"},  {6, "ejsSent"},  {7, "ejsError"}, {8, "ejsError"},
                        {9, "ejsError"}, {10, "ejsError"}};
    for (const Job& job : jobs) {
        const std::string id = std::to_string(job.id);
        // Only error jobs carry a message, "Błąd wysyłki <id>"; the others get an empty string.
        const std::string errmsg =
            std::string(job.state) == "ejsError" ? "Błąd wysyłki " + id : std::string();
        // KON is 100 + id, e.g. 107 for job 7, and the seconds field of DATA is zero-padded below
        // 10, giving ":07" for job 7 and ":10" for job 10.
        db_.Exec(
            "insert into VEX_JOB (JOBID, DOKUMENT, KON, DATA, DATA_GEN, STATUS, ERRMSG) "
            "values (" +
            id + ", 'WZ " + id + "/2026', " + std::to_string(100 + job.id) +
            ", '2026-01-15 10:20:" + (job.id < 10 ? "0" : "") + id + "', '2026-01-16 08:00:00', '" +
            job.state + "', '" + errmsg + "')");
    }
    // Job 3 waits for its next delivery attempt.
    db_.Exec(
        "update VEX_JOB set ATTEMPTS=2, NEXT_TRY='2026-01-16 08:03:00', "
        "ERRMSG='Serwer chwilowo niedostępny' where JOBID=3");
}

void JobsDatabase::WriteConfig() const {
    // The configuration is pointed at this database before saving, so config.ini names it.
    db_.PointConfigHere();
    AppConfig().SaveConfig("config.ini");
}

std::string JobsDatabase::Status(int jobId) {
    return db_.Scalar("select STATUS from VEX_JOB where JOBID=" + std::to_string(jobId));
}

// where is placed as written after WHERE; callers pass a condition such as "JOBID=4".
std::int64_t JobsDatabase::Count(const std::string& where) {
    return db_.ScalarInt("select count(*) from VEX_JOB where " + where);
}

void WriteUnreachableConfig() {
    ConfigValues config = AppConfig().Values();
    // Loopback, but the server listens on 127.0.0.1 only: refused at once.
    config.databaseip = "127.0.0.3";
    config.databaseloc = "/tmp/zz-fb/none.fdb";
    config.login = "SYSDBA";
    config.pass = "x";
    // SetValues comes before SaveConfig, so the file written holds these values.
    AppConfig().SetValues(config);
    AppConfig().SaveConfig("config.ini");
}

// done is checked before each round, so an already-true condition returns at once; each round
// handles up to 20 ms of events and sleeps 5 ms, and false comes only once the elapsed time passes
// the timeout.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace zz::test
