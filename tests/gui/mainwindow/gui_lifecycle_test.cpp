// Start-up and shutdown of the server around the main window: an unreachable
// database, the second activation, the close confirmation, the wait that
// serves the worker, the watchdog's question and the forced termination.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

#include "GuiFixture.h"
#include "base/EventLog.h"
#include "config/Config.h"
#include "engine/ExportWorker.h"
#include "gui/mainwindow/FMain.h"
#include "gui/mainwindow/JobGrid.h"
#include "gui/mainwindow/LogView.h"
#include "gui/mainwindow/StatusPanels.h"
#include "gui/mainwindow/Terminator.h"

namespace zz::test {
namespace {

int LogRowsContaining(TFMain& window, const QString& text) {
    QAbstractItemModel* model = window.LogView()->model();
    int count = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        count += model->index(row, 0).data().toString().contains(text);
    return count;
}

std::string LogText(TFMain& window) {
    QAbstractItemModel* model = window.LogView()->model();
    std::string text;
    for (int row = 0; row < model->rowCount(); ++row)
        text += model->index(row, 0).data().toString().toStdString() + "\n";
    return text;
}

// A "database server" on a loopback address of its own that accepts
// connections and never answers: a worker attaching there stays busy until
// Release closes everything.
class SilentPeer {
public:
    SilentPeer() {
        const int n = static_cast<int>(getpid());
        address_ = "127." + std::to_string(100 + n % 100) + "." + std::to_string((n / 100) % 250) +
                   "." + std::to_string(2 + (n / 25000) % 250);
    }
    ~SilentPeer() { Release(); }
    const std::string& Address() const { return address_; }

    void Listen() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(3050);
        inet_pton(AF_INET, address_.c_str(), &addr.sin_addr);
        ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(listener_, 8), 0);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int fd = accept(listener_, nullptr, nullptr);
                if (fd < 0)
                    return;
                std::lock_guard guard(lock_);
                accepted_.push_back(fd);
            }
        });
    }

    int Accepted() {
        std::lock_guard guard(lock_);
        return static_cast<int>(accepted_.size());
    }

    void Release() {
        if (listener_ >= 0) {
            shutdown(listener_, SHUT_RDWR);
            close(listener_);
            listener_ = -1;
        }
        if (acceptor_.joinable())
            acceptor_.join();
        std::lock_guard guard(lock_);
        for (int fd : accepted_)
            close(fd);
        accepted_.clear();
    }

private:
    std::string address_;
    int listener_ = -1;
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<int> accepted_;
};

class LifecycleTest : public testing::Test {
protected:
    void StartWindow(int pollMs) {
        window_ = std::make_unique<TFMain>();
        window_->Worker()->PollIntervalMs = pollMs;
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        window_->FormActivate();
        ASSERT_TRUE(window_->Activated());
    }
    void TearDown() override {
        if (window_) {
            boxes_.Answer({true});
            window_->close();
            window_.reset();
        }
    }

    // With a peer that never answers, holds the worker busy in its attach.
    void HoldWorkerBusy(SilentPeer& peer) {
        ConfigValues config = AppConfig().Values();
        config.databaseip = peer.Address();
        config.databaseloc = "/tmp/zz-fb/none.fdb";
        AppConfig().SetValues(config);
        AppConfig().SaveConfig("config.ini");
        // Nothing listens yet: the window's own connection fails at once.
        StartWindow(200);
        ASSERT_EQ(window_->StatusPanels()->PanelText(1), "Baza danych: BRAK POŁĄCZENIA");
        peer.Listen();
        // The probe, then the attach that hangs.
        ASSERT_TRUE(WaitUntil([&] { return peer.Accepted() >= 2; }));
        WaitUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    TestBoxes boxes_;
    std::unique_ptr<TFMain> window_;
};

TEST_F(LifecycleTest, UnreachableDatabaseStillStartsTheWorkerAndNoKeepsItRunning) {
    WriteUnreachableConfig();
    StartWindow(200);
    EXPECT_EQ(window_->StatusPanels()->PanelText(1), "Baza danych: BRAK POŁĄCZENIA");
    const QString refused =
        "TDbAdapter Błąd podczas łączenia z bazą danych: "
        "Nie można połączyć się z hostem=[127.0.0.3:3050]";
    EXPECT_TRUE(WaitUntil([&] { return LogRowsContaining(*window_, refused) >= 1; }))
        << LogText(*window_);
    // The worker runs its cycles and reports the missing connection in each.
    const QString workerLine = "TExportWorker Brak połączenia z bazą danych";
    ASSERT_TRUE(WaitUntil([&] { return LogRowsContaining(*window_, workerLine) >= 3; }))
        << LogText(*window_);
    EXPECT_EQ(window_->StatusText(), "Oczekiwanie na zadania");
    EXPECT_TRUE(window_->StatusPanels()->DrawText(1).endsWith("\nStan: Oczekiwanie na zadania"));

    // A second activation does nothing.
    const QString connecting = "Łączenie z bazą danych";
    EXPECT_EQ(LogRowsContaining(*window_, connecting), 1);
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->FormActivate();
    EXPECT_EQ(LogRowsContaining(*window_, connecting), 1);

    // No (to Esc): everything runs on, and there is no watchdog.
    boxes_.Answer({false});
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, TFMain::kCloseQuestion);
    EXPECT_EQ(boxes_.Shown()[0].caption, "Pytanie");
    EXPECT_EQ(boxes_.Shown()[0].kind, BoxKind::Question);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->HasWatchdog());
    const int lines = LogRowsContaining(*window_, workerLine);
    ASSERT_TRUE(WaitUntil([&] { return LogRowsContaining(*window_, workerLine) > lines; }));

    // Yes: the worker ends within its wait, so the watchdog never asks.
    boxes_.Answer({true});
    EXPECT_TRUE(window_->close());
    EXPECT_EQ(window_->Worker(), nullptr);
    EXPECT_TRUE(window_->HasWatchdog());
    window_.reset();
    EXPECT_EQ(boxes_.CountWithCaption(TTerminator::kCaption), 0);
}

TEST_F(LifecycleTest, WatchdogAsksAfterTenSecondsWhileTheWindowServesTheWorker) {
    SilentPeer peer;
    HoldWorkerBusy(peer);
    SetStatusText("przed zamknięciem");  // on this thread: stored at once
    ASSERT_EQ(window_->StatusText(), "przed zamknięciem");

    boxes_.SetRule([](const TestBoxes::Box& box) {
        return box.kind != BoxKind::WarningQuestion;  // the close Yes, the watchdog No
    });
    std::atomic<bool> asked{false};
    std::thread releaser([&] {
        // Once the question was answered No, let the worker's attach fail.
        while (boxes_.CountWithCaption(TTerminator::kCaption) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        asked = true;
        peer.Release();
    });
    QElapsedTimer timer;
    timer.start();
    const bool closed = window_->close();
    const qint64 elapsed = timer.elapsed();
    releaser.join();

    EXPECT_TRUE(closed);
    EXPECT_TRUE(asked);
    EXPECT_GE(elapsed, 10000);
    ASSERT_EQ(boxes_.CountWithCaption(TTerminator::kCaption), 1);
    for (const auto& box : boxes_.Shown())
        if (box.caption == TTerminator::kCaption) {
            EXPECT_EQ(box.kind, BoxKind::WarningQuestion);
            EXPECT_EQ(box.text, TTerminator::kQuestion);
            EXPECT_EQ(box.caption, "Wymuszenie zakończenia eZavuzaDachange");
        }
    // The worker's last error indication and status text were served while
    // the window waited for it.
    EXPECT_EQ(window_->StatusText(), "Oczekiwanie na zadania");
    EXPECT_EQ(window_->Worker(), nullptr);
    window_.reset();
}

TEST_F(LifecycleTest, ForcedTerminationEndsTheProcessWithExitCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SilentPeer peer;
            HoldWorkerBusy(peer);
            boxes_.SetRule([](const TestBoxes::Box&) { return true; });
            window_->close();
            std::exit(3);  // not reached: Yes ends the process at once
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(LifecycleTest, WorkerWriteBacksRefreshTheViewsAndARequeueWakesTheWorker) {
    JobsDatabase jobs(boxes_);
    jobs.WriteConfig();
    StartWindow(600000);  // only a wake-up starts a second cycle
    // Without routing modules every waiting job fails its load: the write-backs
    // move them from pages 0 and 1 to page 3.
    ASSERT_TRUE(WaitUntil([&] { return window_->JobGrid(3)->JobModel()->rowCount() == 7; },
                          std::chrono::seconds(60)));
    EXPECT_EQ(window_->JobGrid(0)->JobModel()->rowCount(), 0);
    EXPECT_EQ(window_->JobGrid(1)->JobModel()->rowCount(), 0);
    ASSERT_TRUE(WaitUntil([&] { return window_->StatusText() == "Oczekiwanie na zadania"; }));

    window_->Pages()->setCurrentIndex(3);
    TJobGrid* grid = window_->JobGrid(3);
    grid->clearSelection();
    grid->GoToRow(grid->JobModel()->FindJob(9));
    const QString writeBack = "Poprawnie przepisano status dla JobID=[9]";
    const int before = LogRowsContaining(*window_, writeBack);
    boxes_.Answer({true});
    window_->QueueSelected();
    ASSERT_TRUE(WaitUntil([&] { return LogRowsContaining(*window_, writeBack) > before; },
                          std::chrono::seconds(30)));
    EXPECT_TRUE(WaitUntil([&] { return jobs.Status(9) == "ejsError"; }));
}

}  // namespace
}  // namespace zz::test
