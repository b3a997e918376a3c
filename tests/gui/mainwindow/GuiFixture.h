#pragma once
// What the window tests share: message boxes answered by the test, a fixture
// database with the schema and jobs in every state, and event-loop waits.
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/MessageBoxes.h"
#include "tests/support/db/HostDatabase.h"

namespace zz::test {

// Records every box and answers questions from a list of answers (No when
// the list is empty) or from a rule; callable from any thread.
class TestBoxes : public IMessageBoxes {
public:
    struct Box {
        BoxKind kind;
        std::string text;
        std::string caption;
    };
    TestBoxes();
    ~TestBoxes() override;

    bool Show(BoxKind kind, const std::string& text, const std::string& caption) override;

    void Answer(std::vector<bool> answers);  // the next questions, in order
    void SetRule(std::function<bool(const Box&)> rule);
    // Runs while a box is open, before it is answered: what happens meanwhile.
    void WhileOpen(std::function<void(const Box&)> action);
    std::vector<Box> Shown() const;
    int CountWithCaption(const std::string& caption) const;
    void Forget();

private:
    mutable std::mutex lock_;
    std::vector<Box> shown_;
    std::deque<bool> answers_;
    std::function<bool(const Box&)> rule_;
    std::function<void(const Box&)> whileOpen_;
};

// A host database with the schema installed and these jobs:
//   ejsIdle 1, 2; ejsDone 3; ejsSent 4, 5, 6; ejsError 7, 8, 9, 10.
// Error rows carry ERRMSG "Błąd wysyłki <n>" and DATA 2026-01-15 10:20:<n>.
class JobsDatabase {
public:
    explicit JobsDatabase(TestBoxes& boxes);
    // Puts the ten jobs back as listed above.
    void ResetJobs();
    HostDatabase& Db() { return db_; }
    // Points the configuration and config.ini of the program folder here.
    void WriteConfig() const;
    std::string Status(int jobId);
    std::int64_t Count(const std::string& where);

private:
    HostDatabase db_;
};

// config.ini naming a database host with nothing on port 3050.
void WriteUnreachableConfig();

// Runs the event loop until done() or the timeout; returns done().
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The program folder of this test process (ZAVUZADA_HOME).
std::string TestHome();

}  // namespace zz::test
