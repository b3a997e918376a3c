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

#include <gtest/gtest.h>
#include <QTest>

#include "base/MessageBoxes.h"
#include "gui/mainwindow/FMain.h"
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

// One fixture database and one set of test boxes per test suite, and the
// main window a test opens.
class GuiJobsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        boxes_ = std::make_unique<TestBoxes>();
        jobs_ = std::make_unique<JobsDatabase>(*boxes_);
    }
    static void TearDownTestSuite() {
        jobs_.reset();
        boxes_.reset();
    }

    // Fresh jobs and config.ini; the boxes forget what they showed.
    static void ResetFixture() {
        jobs_->ResetJobs();
        jobs_->WriteConfig();
        boxes_->Forget();
    }
    // The window shown, active and started, with its worker kept suspended.
    void OpenWindow(TFMain::Mode mode = TFMain::Mode::Server) {
        window_ = std::make_unique<TFMain>(mode);
        window_->KeepWorkerSuspended(true);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        window_->FormActivate();
        ASSERT_TRUE(window_->Activated());
    }
    // Closes the window, answering its question Yes.
    void CloseWindow() {
        if (window_) {
            boxes_->Answer({true});
            window_->close();
            window_.reset();
        }
    }

    static inline std::unique_ptr<TestBoxes> boxes_;
    static inline std::unique_ptr<JobsDatabase> jobs_;
    std::unique_ptr<TFMain> window_;
};

}  // namespace zz::test
