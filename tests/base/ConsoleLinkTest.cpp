// The console printer: every row once and in order, also across the store's
// emptying, whether the log keeps its rows for a view or not; whole messages
// on one line, every line of a message with its priority, and no time stamp
// of its own when the output is the journal.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/ConsoleLink.h"
#include "base/EventLog.h"

namespace zz {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Rows "n" from writers 0..writers-1, each its own numbers in order.
void Write(int writers, int rowsEach) {
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([w, rowsEach, writers] {
            for (int i = 0; i < rowsEach; ++i) {
                AddLog(std::to_string(i * writers + w), 'L');
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

struct PrinterCase {
    const char* name;
    bool keepRows;
    int writers;
    int rowsEach;
    std::size_t rowsLeft;  // in the log after the printer flushed
};

TEST(ConsoleLinkTest, PrintsEveryRowOnceInTheOrderOfTheLog) {
    const int overflow = static_cast<int>(EventLog::kMaxRows) + 1000;
    const PrinterCase cases[] = {
        {"kept for a view", true, 3, 2000, 6000},
        // The 64000th row empties the store, itself included: printed all the same.
        {"kept, across the store's emptying", true, 1, overflow, 999},
        {"not kept", false, 3, 2000, 0},
        {"not kept, more than the store holds", false, 1, overflow, 0},
    };
    for (const PrinterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog::Instance().Clear();
        EventLog::Instance().KeepRows(c.keepRows);
        testing::internal::CaptureStdout();
        {
            ConsoleLink link(ConsoleLink::Style::Kind);
            EventLog::Instance().Attach(&link);
            Write(c.writers, c.rowsEach);
            link.Flush();
            EventLog::Instance().Detach();
        }
        const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.writers * c.rowsEach));
        // Each writer's rows appear in its own order; none twice.
        std::vector<int> next(c.writers, 0);
        for (const std::string& line : lines) {
            const int n = std::stoi(line.substr(line.rfind(' ') + 1));
            const int writer = n % c.writers;
            ASSERT_EQ(n / c.writers, next[writer]) << line;
            ++next[writer];
        }
        EXPECT_EQ(EventLog::Instance().RowCount(), c.rowsLeft);
    }
    EventLog::Instance().KeepRows(true);
    EventLog::Instance().Clear();
}

TEST(ConsoleLinkTest, WholeMessagesEveryLineWithItsPriority) {
    const std::string longText(250, 'x');  // three rows of the window's view
    const std::string firebird =
        "TDbAdapter Błąd połączenia\n-I/O error during \"open\" operation\r\n-No such file or "
        "directory\n";
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "output is the journal" : "output is a terminal or a file");
        EventLog::Instance().Clear();
        testing::internal::CaptureStdout();
        struct stat out {};
        ASSERT_EQ(::fstat(STDOUT_FILENO, &out), 0);
        if (journal) {
            ::setenv("JOURNAL_STREAM",
                     (std::to_string(out.st_dev) + ":" + std::to_string(out.st_ino)).c_str(), 1);
        } else {
            ::unsetenv("JOURNAL_STREAM");
        }
        {
            ConsoleLink link(ConsoleLink::Style::Journal);
            EventLog::Instance().Attach(&link);
            AddLog(longText, 'L');
            EventLog::Instance().Error("TExportWorker", firebird);
            link.Flush();
            EventLog::Instance().Detach();
        }
        std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
        ::unsetenv("JOURNAL_STREAM");
        ASSERT_EQ(lines.size(), 4u);
        if (!journal) {
            for (std::string& line : lines) {
                // "<n>yyyy-mm-dd hh:mm:ss: text"
                ASSERT_GT(line.size(), 23u);
                EXPECT_EQ(line.substr(22, 2), ": ") << line;
                line = line.substr(0, 3) + line.substr(24);
            }
        }
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "<6>" + longText,
                             "<3>TExportWorker TDbAdapter Błąd połączenia",
                             "<3>-I/O error during \"open\" operation",
                             "<3>-No such file or directory",
                         }));
        // The window's view still gets rows of its width: 107 + 107 + 36, and
        // the shorter error in one.
        EXPECT_EQ(EventLog::Instance().RowCount(), 4u);
    }
    EventLog::Instance().Clear();
}

}  // namespace
}  // namespace zz
