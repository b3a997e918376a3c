#pragma once
// The four job views as an operator sees them, in the window and on the
// dashboard: the state each lists, its caption, its columns (titled with
// the VEX_JOB column they show) and whether its jobs may be queued again
// or deleted.
#include <array>
#include <vector>

#include "engine/JobState.h"

namespace zz {

enum class JobColumn { JobId, Dokument, Kon, Data, DataGen, DataSent, ErrMsg, Attempts, NextTry };

// "JOBID", "DOKUMENT", ...: the column's caption.
const char* JobColumnName(JobColumn column);

struct JobView {
    JobState state;
    const char* caption;  // "Zadanie oczekujące", ...
    std::vector<JobColumn> columns;
    bool actions;  // re-queue and delete
    bool resend;   // the kept copy of the last delivery sent again
};

// In page order: waiting, generated, sent, failed.
const std::array<JobView, 4>& JobViews();
const JobView& JobViewOf(JobState state);

}  // namespace zz
