/*
 * Each thread keeps its own LogContext. A scope saves the one in force and installs its own, then
 * puts the saved one back when it ends, so nested scopes unwind in order.
 */
#include "base/LogContext.h"

#include <utility>

namespace zz {
namespace {

thread_local LogContext t_context;

}  // namespace

const LogContext& CurrentLogContext() {
    return t_context;
}

LogContextScope::LogContextScope(LogContext context) : previous_(std::move(t_context)) {
    t_context = std::move(context);
}

// Only the active context changes; previous_ stays what the destructor restores.
void LogContextScope::Update(LogContext context) {
    t_context = std::move(context);
}

LogContextScope::~LogContextScope() {
    t_context = std::move(previous_);
}

std::string JobIdText(long long jobId) {
    return "JobID=[" + std::to_string(jobId) + "]";
}

}  // namespace zz
