#pragma once
// Where a generator's log lines go. In the server they go straight to the
// event log; inside the generator child they travel back over the pipe, so
// that the server's log shows them in order with their kinds and sources.
#include <string>

namespace zz {

class IGeneratorLog {
public:
    virtual ~IGeneratorLog() = default;
    // A progress ('L') or success ('S') line.
    virtual void Add(const std::string& message, char kind) = 0;
    // An error line ('R') with its source, raising the error indication.
    virtual void Error(const std::string& source, const std::string& message) = 0;
};

// Forwards to AddLog and LogError of the event log.
IGeneratorLog& EventLogSink();

}  // namespace zz
