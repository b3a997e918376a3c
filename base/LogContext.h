#pragma once
// The job a thread is working on, as the event log stamps it on every message
// logged meanwhile: the journal carries it as fields (ZAVUZADA_JOB,
// ZAVUZADA_DOKUMENT, ZAVUZADA_MODULE) so that rows can be filtered by job.
// The text of a row never changes with it.
#include <string>

namespace zz {

struct LogContext {
    int job = 0;           // 0: the row belongs to no job
    std::string dokument;  // the job's document symbol, once read
    int module = 0;        // MODID of the job's routing module, once known
};

// How the log's rows name a job: "JobID=[12]".
std::string JobIdText(long long jobId);

// This thread's context; empty outside a job.
const LogContext& CurrentLogContext();

// Sets this thread's context for its lifetime and restores the one before.
class LogContextScope {
public:
    explicit LogContextScope(LogContext context);
    ~LogContextScope();
    LogContextScope(const LogContextScope&) = delete;
    LogContextScope& operator=(const LogContextScope&) = delete;

    // What the thread has learned of its job since (its document, its module).
    void Update(LogContext context);

private:
    LogContext previous_;
};

}  // namespace zz
