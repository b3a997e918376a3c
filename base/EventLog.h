#pragma once
// The event log service: splits and time-stamps messages from any thread and
// keeps the rows in memory for the log view. Rows are dropped while no main
// window link is attached.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/LogContext.h"
#include "base/MainWindowLink.h"

namespace zz {

struct LogRow {
    std::string text;  // time stamp + ": " + piece of the message
    char kind = 'L';   // 'L' progress, 'S' success, 'R' error
};

// One message as it was logged, before the view's width split it into rows.
struct LogMessage {
    std::string stamp;  // the time stamp its rows carry
    std::string text;   // the whole message; it may hold line breaks
    char kind = 'L';
    LogContext context;  // the job of the thread that logged it
};

// A reader that gets every message whole as it is logged, before the store
// may empty itself: the console printer, which must lose no row and cut no
// line. Called with the log lock held: it must only store the message.
class ILogTap {
public:
    virtual void MessageAdded(const LogMessage& message) = 0;

protected:
    ~ILogTap() = default;
};

class EventLog {
public:
    static constexpr std::size_t kMaxRows = 63999;

    static EventLog& Instance();

    void Attach(IMainWindowLink* link);
    void Detach();
    IMainWindowLink* Link() const;
    // Several readers may listen (the console printer, the dashboard's
    // recent rows); each gets every message once.
    void AddTap(ILogTap* tap);
    void RemoveTap(ILogTap* tap);
    // A program without a log view keeps no rows in the store (its tap still
    // gets every message).
    void KeepRows(bool keep);

    void Add(const std::string& message, char kind);
    void Error(const std::string& source, const std::string& message);
    void Status(const std::string& text);

    // A consistent copy of the rows for the view (taken under the log lock).
    std::vector<LogRow> Rows() const;
    // The rows from index first on and, when asked, the version they belong
    // to: a view that knows its row count and version copies only new rows
    // (an emptying shows as a version step larger than the row growth).
    std::vector<LogRow> RowsFrom(std::size_t first, std::uint64_t* version = nullptr) const;
    std::size_t RowCount() const;
    // Grows by one with every row appended and every emptying of the store;
    // lets a view copy only what changed.
    std::uint64_t Version() const;
    void Clear();

private:
    EventLog() = default;
    void AppendRow(LogRow row);

    mutable std::mutex lock_;
    IMainWindowLink* link_ = nullptr;
    std::vector<ILogTap*> taps_;
    bool keepRows_ = true;
    std::vector<LogRow> rows_;
    std::uint64_t version_ = 0;
};

void AddLog(const std::string& message, char kind = 'L');
void LogOk(const std::string& message);
void LogError(const std::string& source, const std::string& message);
void SetStatusText(const std::string& text);
// Now, as the log's rows are stamped ("2026-12-13 14:05:00", local time).
std::string LogTimeStamp();

}  // namespace zz
