/*
 * Holds the four operator views as a static table, built on the first call and then returned by
 * reference. JobViewOf indexes the table by the state's numeric value, which works because the
 * entries are listed in enum order, ejsIdle 0 to ejsError 3. Each view's action flag comes from
 * OperatorMayChange for its state, and resend is set for ejsSent alone.
 */
#include "engine/JobViews.h"

#include "engine/JobChange.h"

namespace zz {

const char* JobColumnName(JobColumn column) {
    switch (column) {
        case JobColumn::JobId:
            return "JOBID";
        case JobColumn::Dokument:
            return "DOKUMENT";
        case JobColumn::Kon:
            return "KON";
        case JobColumn::Data:
            return "DATA";
        case JobColumn::DataGen:
            return "DATA_GEN";
        case JobColumn::DataSent:
            return "DATA_SENT";
        case JobColumn::ErrMsg:
            return "ERRMSG";
        case JobColumn::Attempts:
            return "ATTEMPTS";
        case JobColumn::NextTry:
            return "NEXT_TRY";
    }
    // This is reached only for a value outside the listed members and gives an empty caption.
    return "";
}

const std::array<JobView, 4>& JobViews() {
    using C = JobColumn;
    static const std::array<JobView, 4> views = {{
        {ejsIdle,
         "Zadanie oczekujące",
         {C::JobId, C::Dokument, C::Kon, C::Data},
         OperatorMayChange(ejsIdle),
         false},
        // A job that waits for another delivery attempt shows when, and why.
        {ejsDone,
         "Zadanie wykonane",
         {C::JobId, C::Dokument, C::Kon, C::Data, C::DataGen, C::Attempts, C::NextTry, C::ErrMsg},
         OperatorMayChange(ejsDone),
         false},
        {ejsSent,
         "Dokumenty wysłane",
         {C::JobId, C::Dokument, C::Kon, C::Data, C::DataGen, C::DataSent},
         OperatorMayChange(ejsSent),
         true},
        {ejsError,
         "Zadanie niewykonane",
         {C::JobId, C::Dokument, C::Kon, C::Data, C::DataGen, C::DataSent, C::ErrMsg},
         OperatorMayChange(ejsError),
         false},
    }};
    return views;
}

const JobView& JobViewOf(JobState state) {
    // state must be 0 to 3: std::array's operator[] does not check the index.
    return JobViews()[static_cast<std::size_t>(state)];
}

}  // namespace zz
