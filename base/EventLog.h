#pragma once
// The event log service: splits and time-stamps messages from any thread and
// keeps the rows in memory for the log view. Rows are dropped while no main
// window link is attached.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/MainWindowLink.h"

namespace zz {

struct LogRow {
    std::string text;  // time stamp + ": " + piece of the message
    char kind = 'L';   // 'L' progress, 'S' success, 'R' error
};

// A reader that gets a copy of every row as it is appended, before the store
// may empty itself: the console printer, which must lose no row. Called with
// the log lock held: it must only store the row.
class ILogTap {
public:
    virtual void RowAppended(const LogRow& row) = 0;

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
    void SetTap(ILogTap* tap);
    void RemoveTap(ILogTap* tap);  // only when it is the tap
    // A program without a log view keeps no rows in the store (its tap still
    // gets every row).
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
    ILogTap* tap_ = nullptr;
    bool keepRows_ = true;
    std::vector<LogRow> rows_;
    std::uint64_t version_ = 0;
};

void AddLog(const std::string& message, char kind = 'L');
void LogOk(const std::string& message);
void LogError(const std::string& source, const std::string& message);
void SetStatusText(const std::string& text);

}  // namespace zz
