#pragma once
// The columns of a job's delivery history as an operator sees them, in the
// window's dialog and on the dashboard's job page: each column's title and
// its text of one record.
#include <string>
#include <vector>

#include "engine/records/AttemptTable.h"

namespace zz {

struct AttemptColumn {
    const char* title;  // "Próba", "Rodzaj", ...
    std::string (*text)(const AttemptRecord& record);
};

const std::vector<AttemptColumn>& AttemptColumns();

}  // namespace zz
