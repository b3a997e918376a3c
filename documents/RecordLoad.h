#pragma once
// Reading the current row of a query into a plugin record by its table.
#include "documents/RecordFields.h"

namespace zz {

class TQuery;
class DokStorage;

// Reads every field of `def` from its column of the current row, converting
// as the field's ReadAs says. String fields get blocks of `storage` (needed
// only for records with string fields). A missing column, a bad date text or a
// bad number throws zz::Error; the fields read before stay filled.
void ReadRecord(const RecordDef& def, void* record, const TQuery& query,
                DokStorage* storage = nullptr);

}  // namespace zz
