#pragma once
// The job information record: module settings, firm data, contractor name.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sdk/zavuzada_plugin.h"

namespace zz {

class TDbAdapter;  // db/DbAdapter.h
class TQuery;      // db/Query.h

enum class JobInfoKind : std::uint8_t { ShortString, Int32, Flag };

// One field of TJobInfo with where it comes from: a column of the module
// query, or (source "FRM...") the firm parameter of MAT_CFG.
struct JobInfoField {
    const char* name;  // the field's name, also the script variable's suffix
    std::size_t offset;
    JobInfoKind kind;
    std::uint16_t capacity;  // of short strings
    const char* source;      // column of the module query, or MAT_CFG parameter
    bool trimmed;
};

// The module-query fields in the order they are filled.
extern const std::span<const JobInfoField> kJobInfoModuleFields;
// The firm-parameter fields in the order they are looked up.
extern const std::span<const JobInfoField> kJobInfoFirmFields;

// The module fields of info from the current row of a query that has the
// columns of kJobInfoModuleFields (VEX_MOD with the contractor's LOGO and
// NAZWA), as the load of a job fills them. Throws zz::Error.
void FillJobInfoModule(TJobInfo& info, const TQuery& query);

// Fills `info` (passed all zero) for one job. Returns false after logging the
// failure ("TJobInfo"); never throws. Fields filled before a failure stay.
bool LoadJobInfo(TJobInfo& info, std::int32_t jobId);
// The same within the unit of work of db, which is connected.
bool LoadJobInfo(TDbAdapter& db, TJobInfo& info, std::int32_t jobId);

}  // namespace zz
