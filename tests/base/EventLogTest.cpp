/*
 * Tests the process-wide event log singleton through a fake window link and a recording
 * message-box hook. In SetUp, each test attaches TestLink and empties the store. The tests then
 * call the free logging functions and read rows back through Rows, RowsFrom, RowCount and Version.
 * Row texts are compared after their time stamp is stripped, and the link counts added rows and
 * error indications, so a test can see when the log calls back into the window. The log and the
 * box hook are global, so TearDown detaches, clears and uninstalls them and no test sees another's
 * state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <regex>
#include <stdexcept>
#include <thread>

#include "base/Encoding.h"
#include "base/EventLog.h"
#include "base/MessageBoxes.h"

namespace zz {
namespace {

// Window side of the log: it records the status text and counts callbacks, and its width decides
// how long each row piece may be.
class TestLink : public IMainWindowLink {
public:
    void StatusText(const std::string& text) override { status = text; }
    void ErrorIndication() override {
        // The log lock must be free while the window handles the indication:
        // another thread has to get through it.
        auto other = std::async(std::launch::async, [] { return EventLog::Instance().RowCount(); });
        // If RowCount on another thread returns within 5 s, the log was not holding its lock while
        // it called this method; otherwise the flag stays false and the test that reads it fails.
        lockFreeDuringIndication =
            other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        ++indications;
    }
    // Counts every row the log reports, including the one after which it throws when failAfterRow
    // is set, so that a failure in the middle of a message can be tested.
    void LogRowAdded() override {
        ++rowsAdded;
        if (failAfterRow) {
            throw std::runtime_error("brak pamięci");
        }
    }
    void JobsChanged() override {}
    int LogViewWidth() const override { return width; }

    // The default of 862 pixels gives pieces of 107 characters, since 8 * 107 = 856 is the first
    // multiple of 8 above 862 - 12 = 850.
    int width = 862;
    bool failAfterRow = false;
    // Sentinel value that shows whether StatusText was ever called.
    std::string status = "Brak";
    // Atomic because rows may be added from several writer threads at once.
    std::atomic<int> rowsAdded{0};
    std::atomic<int> indications{0};
    bool lockFreeDuringIndication = false;
};

class RecordingBoxes : public IMessageBoxes {
public:
    // Records each box and answers false, as if any question were declined.
    bool Show(BoxKind kind, const std::string& text, const std::string& caption) override {
        shown.push_back({kind, text, caption});
        return false;
    }
    struct Box {
        BoxKind kind;
        std::string text, caption;
    };
    std::vector<Box> shown;
};

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLog::Instance().Attach(&link);
        EventLog::Instance().Clear();
    }
    void TearDown() override {
        EventLog::Instance().Detach();
        EventLog::Instance().Clear();
        // The hook is uninstalled because a test's RecordingBoxes is a local and is gone once the
        // test ends.
        SetMessageBoxes(nullptr);
    }
    // Checks that the row starts with a stamp "YYYY-MM-DD HH:MM:SS: ", which is 10 + 1 + 8 + 2 =
    // 21 characters, and drops those 21 characters; a mismatch is reported, but the characters are
    // still dropped.
    static std::string Piece(const LogRow& row) {
        static const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}: )");
        EXPECT_TRUE(std::regex_search(row.text, stamp)) << row.text;
        return row.text.substr(21);
    }
    TestLink link;
};

// The message is 125 'ż' and 125 'a'. Pieces are counted in Windows-1250 characters, one byte each
// there, not in UTF-8 bytes, so the split is 107 + 107 + 36 = 250. Joined back, the pieces give
// the message unchanged.
TEST_F(EventLogTest, LongMessageIsSplitByViewWidthInWindows1250Characters) {
    // 250 characters, most of them two bytes long in UTF-8.
    std::string message;
    for (int i = 0; i < 250; ++i) {
        message += (i % 2 == 0) ? "ż" : "a";
    }
    AddLog(message, 'L');
    const auto rows = EventLog::Instance().Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Cp1250Length(Piece(rows[0])), 107u);
    EXPECT_EQ(Cp1250Length(Piece(rows[1])), 107u);
    EXPECT_EQ(Cp1250Length(Piece(rows[2])), 36u);
    EXPECT_EQ(Piece(rows[0]) + Piece(rows[1]) + Piece(rows[2]), message);
    for (const auto& row : rows) {
        EXPECT_EQ(row.kind, 'L');
    }
    // LogRowAdded fires once per piece, not once per message.
    EXPECT_EQ(link.rowsAdded, 3);
}

TEST_F(EventLogTest, PieceLengthFollowsTheWidth) {
    struct Case {
        int width;
        std::size_t piece;
    };
    // Smallest L with 8 * L > W - 12.
    for (const Case c : {Case{862, 107}, Case{860, 107}, Case{859, 106}, Case{100, 12}, Case{20, 2},
                         Case{12, 1}, Case{0, 1}}) {
        // Worked values: width 859 leaves 847, and 8 * 106 = 848 > 847, so pieces are 106
        // characters. Width 100 leaves 88, and 8 * 11 is not above it, so pieces are 12. Widths 12
        // and 0 leave nothing or less and still give pieces of 1.
        EventLog::Instance().Clear();
        link.width = c.width;
        // 300 characters are longer than every piece length here, so the first row is always a
        // full piece.
        AddLog(std::string(300, 'x'));
        const auto rows = EventLog::Instance().Rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(Piece(rows[0]).size(), c.piece) << "width " << c.width;
    }
}

// Three calls leave two rows, so the empty message adds none. LogOk rows are of kind 'S', and
// LogError rows are of kind 'R', with source and message joined by one blank. Only the error gives
// an indication.
TEST_F(EventLogTest, KindsAndEmptyMessages) {
    AddLog("");
    LogOk("Plik konfiguracyjny wczytany poprawnie");
    LogError("TDbAdapter", "Brak połączenia");
    const auto rows = EventLog::Instance().Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, 'S');
    EXPECT_EQ(Piece(rows[1]), "TDbAdapter Brak połączenia");
    EXPECT_EQ(rows[1].kind, 'R');
    EXPECT_EQ(link.indications, 1);
    EXPECT_TRUE(link.lockFreeDuringIndication);
}

// After Detach every call has no effect, the status text included: no row, no indication, and the
// link keeps its sentinel.
TEST_F(EventLogTest, MessagesWithoutWindowAreDropped) {
    EventLog::Instance().Detach();
    AddLog("niewidoczny");
    LogError("TConfig.LoadConfig", "Błąd wczytywania pliku config");
    SetStatusText("Oczekiwanie na zadania");
    EXPECT_EQ(EventLog::Instance().RowCount(), 0u);
    EXPECT_EQ(link.indications, 0);
    EXPECT_EQ(link.status, "Brak");
}

// The status text goes straight to the link and adds no log row.
TEST_F(EventLogTest, StatusTextReachesTheWindowBeforeReturning) {
    SetStatusText("Oczekiwanie na zadania");
    EXPECT_EQ(link.status, "Oczekiwanie na zadania");
    EXPECT_EQ(EventLog::Instance().RowCount(), 0u);
}

// 63998 + 1 rows are kept. The 64000th empties the store instead and raises Version, and the next
// row starts the fresh store. LogRowAdded still runs for all 64001 rows.
TEST_F(EventLogTest, StoreEmptiesItselfOnThe64000thRow) {
    for (int i = 0; i < 63998; ++i) {
        AddLog("r");
    }
    EXPECT_EQ(EventLog::Instance().RowCount(), 63998u);
    AddLog("63999");
    EXPECT_EQ(EventLog::Instance().RowCount(), 63999u);
    const auto before = EventLog::Instance().Version();
    AddLog("64000");
    EXPECT_EQ(EventLog::Instance().RowCount(), 0u);
    EXPECT_GT(EventLog::Instance().Version(), before);
    AddLog("pierwszy");
    const auto rows = EventLog::Instance().Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Piece(rows[0]), "pierwszy");
    EXPECT_EQ(link.rowsAdded, 64001);
}

TEST_F(EventLogTest, ViewCopiesOnlyNewRows) {
    AddLog("a");
    std::uint64_t version = 0;
    // RowsFrom returns the rows from the given index on and writes the current version. With
    // appends only, two versions differ by the number of rows added.
    EXPECT_EQ(EventLog::Instance().RowsFrom(0, &version).size(), 1u);
    AddLog("b");
    AddLog("c");
    std::uint64_t now = 0;
    const auto fresh = EventLog::Instance().RowsFrom(1, &now);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(Piece(fresh[0]), "b");
    EXPECT_EQ(now - version, 2u);  // two rows, no emptying in between
    // After Clear and one more row the store holds a single row, so index 3 lies beyond it and
    // nothing comes back. The version moves by something other than one, which tells the emptying
    // apart from a single append.
    EventLog::Instance().Clear();
    AddLog("d");
    EXPECT_TRUE(EventLog::Instance().RowsFrom(3, &version).empty());
    EXPECT_NE(version - now, 1u);  // the emptying is visible
}

// 4 threads * 300 messages * 3 rows = 3600 rows. Reading them in triples shows that each message's
// three pieces were appended together, the last being 36 characters of the same letter.
TEST_F(EventLogTest, RowsOfConcurrentWritersNeverInterleave) {
    constexpr int kThreads = 4;
    constexpr int kMessages = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            // 250 characters: three rows per message at 862 pixels.
            const std::string message(250, static_cast<char>('A' + t));
            for (int i = 0; i < kMessages; ++i) {
                AddLog(message);
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    const auto rows = EventLog::Instance().Rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kThreads * kMessages * 3));
    for (std::size_t i = 0; i < rows.size(); i += 3) {
        const std::string first = Piece(rows[i]);
        const std::string second = Piece(rows[i + 1]);
        const std::string third = Piece(rows[i + 2]);
        ASSERT_EQ(first.size(), 107u);
        ASSERT_EQ(second, first);
        ASSERT_EQ(third, std::string(36, first[0]));
    }
}

// The first 107-character piece is stored, then LogRowAdded throws. The log shows the exception
// text in an error box captioned "Błąd", stores no further pieces and frees its lock, so the next
// AddLog adds the second row.
TEST_F(EventLogTest, FailureWhileAppendingShowsBoxAndKeepsEarlierRows) {
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    link.failAfterRow = true;
    AddLog(std::string(250, 'x'));
    link.failAfterRow = false;
    EXPECT_EQ(EventLog::Instance().RowCount(), 1u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Błąd logowania: brak pamięci");
    EXPECT_EQ(boxes.shown[0].caption, "Błąd");
    EXPECT_EQ(boxes.shown[0].kind, BoxKind::Error);
    // The lock was released: logging goes on.
    AddLog("dalej");
    EXPECT_EQ(EventLog::Instance().RowCount(), 2u);
}

}  // namespace
}  // namespace zz
