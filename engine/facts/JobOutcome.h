#pragma once
// How one step of one job ended, as the worker and its lanes see it: what
// the operators' counters and the alert mails are made of.
#include <cstdint>
#include <string>

namespace zz {

enum class JobStep { Load, Generation, Delivery };

struct JobOutcome {
    JobStep step = JobStep::Load;
    int jobId = 0;
    std::int64_t kon = 0;  // the contractor
    std::string dokument;
    int modId = 0;
    std::string plugName;
    std::string destination;        // the lane's key: no password in it
    bool viaGlobalAccount = false;  // delivered through the global SMTP account
    bool ok = false;
    bool retrying = false;  // failed, another attempt comes later
    // The load, or the record of a delivery before anything was sent, failed
    // because the database went away: nothing of the job's own failed.
    bool lostDatabase = false;
    std::string error;   // the job's error text when it failed
    double seconds = 0;  // how long the step took
};

}  // namespace zz
