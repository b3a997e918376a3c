/*
 * Gives the server a log sink that passes each line and error, unchanged, to the event log.
 */
#include "generators/GeneratorLog.h"

#include "base/EventLog.h"

namespace zz {

namespace {

class EventLogForwarder final : public IGeneratorLog {
public:
    void Add(const std::string& message, char kind) override { AddLog(message, kind); }
    void Error(const std::string& source, const std::string& message) override {
        LogError(source, message);
    }
};

}  // namespace

IGeneratorLog& EventLogSink() {
    // Built on the first call, then shared by every caller.
    static EventLogForwarder sink;
    return sink;
}

}  // namespace zz
