/*
 * Collects log messages from any thread into one process-wide store behind a single mutex. Add
 * time-stamps a message, hands it whole to every tap, then cuts it into rows sized to the attached
 * link's view width. Error and Status notify the link outside the lock. Views read the rows by
 * copy and use the version counter to tell appended rows from an emptying.
 */
#include "base/EventLog.h"

#include <algorithm>
#include <ctime>
#include <exception>

#include "base/Encoding.h"
#include "base/MessageBoxes.h"

namespace zz {
namespace {

// A piece is complete at the smallest length L with 8 * L > width - 12.
std::size_t PieceLength(int width) {
    // E.g. width 862: limit 850, 850 / 8 + 1 = 107, since 8 * 107 = 856 exceeds 850 and 8 * 106 =
    // 848 does not; a width under 12 gives pieces of one character.
    const long limit = static_cast<long>(width) - 12;
    return limit < 0 ? 1 : static_cast<std::size_t>(limit / 8 + 1);
}

}  // namespace

EventLog& EventLog::Instance() {
    // A function-local static is created once, even when several threads make the first call; the
    // private constructor makes it the only instance.
    static EventLog log;
    return log;
}

void EventLog::Attach(IMainWindowLink* link) {
    std::lock_guard guard(lock_);
    link_ = link;
}

void EventLog::Detach() {
    std::lock_guard guard(lock_);
    link_ = nullptr;
}

IMainWindowLink* EventLog::Link() const {
    std::lock_guard guard(lock_);
    return link_;
}

void EventLog::AddTap(ILogTap* tap) {
    std::lock_guard guard(lock_);
    // A tap added twice is kept once, so it never gets a message twice.
    if (std::find(taps_.begin(), taps_.end(), tap) == taps_.end()) {
        taps_.push_back(tap);
    }
}

void EventLog::RemoveTap(ILogTap* tap) {
    std::lock_guard guard(lock_);
    std::erase(taps_, tap);
}

void EventLog::KeepRows(bool keep) {
    std::lock_guard guard(lock_);
    keepRows_ = keep;
    if (!keep && !rows_.empty()) {
        rows_.clear();
        ++version_;
    }
}

void EventLog::AppendRow(LogRow row) {
    // Runs with lock_ held and link_ set by Add. Past kMaxRows the whole store is emptied rather
    // than trimmed, and the version steps twice: once for the row and once for the emptying.
    if (keepRows_) {
        rows_.push_back(std::move(row));
        ++version_;
        if (rows_.size() > kMaxRows) {
            rows_.clear();
            ++version_;
        }
    }
    link_->LogRowAdded();
}

void EventLog::Add(const std::string& message, char kind) {
    std::string failure;
    {
        std::lock_guard guard(lock_);
        // Without a link the message is dropped entirely: no tap sees it and no row is kept.
        if (link_ == nullptr) {
            return;
        }
        try {
            const std::string stamp = LogTimeStamp();
            // An empty message reaches no tap, and since Cp1250Split gives it no piece, it adds no
            // row either.
            if (!message.empty()) {
                const LogMessage whole{stamp, message, kind, CurrentLogContext()};
                for (ILogTap* tap : taps_) {
                    tap->MessageAdded(whole);
                }
            }
            for (std::string& piece : Cp1250Split(message, PieceLength(link_->LogViewWidth()))) {
                AppendRow(LogRow{stamp + ": " + piece, kind});
            }
            return;
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "nieznany błąd";
        }
    }
    // Shown after the lock is released: the box may wait for the window
    // thread, which itself reads the rows under this lock.
    try {
        ShowError("Błąd logowania: " + failure);
    } catch (...) {
    }
}

void EventLog::Error(const std::string& source, const std::string& message) {
    // The indication waits for the window thread, so it is raised before the
    // log lock is taken.
    if (IMainWindowLink* link = Link()) {
        try {
            link->ErrorIndication();
        } catch (...) {
        }
    }
    Add(source + " " + message, 'R');
}

void EventLog::Status(const std::string& text) {
    if (IMainWindowLink* link = Link()) {
        try {
            link->StatusText(text);
        } catch (...) {
        }
    }
}

std::vector<LogRow> EventLog::Rows() const {
    std::lock_guard guard(lock_);
    return rows_;
}

std::vector<LogRow> EventLog::RowsFrom(std::size_t first, std::uint64_t* version) const {
    std::lock_guard guard(lock_);
    if (version != nullptr) {
        *version = version_;
    }
    // A start at or past the end gives no rows but still reports the version.
    if (first >= rows_.size()) {
        return {};
    }
    return std::vector<LogRow>(rows_.begin() + static_cast<std::ptrdiff_t>(first), rows_.end());
}

std::size_t EventLog::RowCount() const {
    std::lock_guard guard(lock_);
    return rows_.size();
}

std::uint64_t EventLog::Version() const {
    std::lock_guard guard(lock_);
    return version_;
}

void EventLog::Clear() {
    std::lock_guard guard(lock_);
    rows_.clear();
    ++version_;
}

void AddLog(const std::string& message, char kind) {
    EventLog::Instance().Add(message, kind);
}

void LogOk(const std::string& message) {
    EventLog::Instance().Add(message, 'S');
}

void LogError(const std::string& source, const std::string& message) {
    EventLog::Instance().Error(source, message);
}

void SetStatusText(const std::string& text) {
    EventLog::Instance().Status(text);
}

// Short date, one blank, long time; fixed so that the log reads the same on
// every machine whatever its locale.
std::string LogTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

}  // namespace zz
