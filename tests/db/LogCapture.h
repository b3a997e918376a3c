#pragma once
// Catches the rows of the event log for a test: a main window link whose log
// view is wide enough that no message is split.
#include <string>
#include <vector>

#include "base/EventLog.h"
#include "tests/support/common/NullLink.h"

namespace zz::test {

class LogCapture : public NullLink {
public:
    struct Line {
        char kind;
        std::string text;  // without the time stamp
        bool operator==(const Line&) const = default;
    };

    LogCapture() {
        EventLog::Instance().Clear();
        EventLog::Instance().Attach(this);
    }
    ~LogCapture() override { EventLog::Instance().Detach(); }

    std::vector<Line> Lines() const {
        std::vector<Line> lines;
        for (const LogRow& row : EventLog::Instance().Rows()) {
            const std::size_t cut = row.text.find(": ");
            lines.push_back(
                {row.kind, cut == std::string::npos ? row.text : row.text.substr(cut + 2)});
        }
        return lines;
    }
    void Clear() { EventLog::Instance().Clear(); }
};

}  // namespace zz::test
