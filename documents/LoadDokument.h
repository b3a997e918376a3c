#pragma once
// Loading a document of any class into its plugin record.
#include <string>

#include "documents/ExDok.h"

namespace zz {

class TDbAdapter;  // db/DbAdapter.h

// Loads the document `symbol` (as stored in the job row, blanks kept) into
// `dok`, which starts all zero. Classes D and E also write the exchange DBF
// file `dbfFile`. Returns false after logging the failure ("TFVDok.Load");
// never throws. On failure `dok` stays as far as it was filled.
bool LoadDokument(ExDok& dok, const std::string& symbol, const std::string& dbfFile);
// The same within the unit of work of db, which is connected.
bool LoadDokument(TDbAdapter& db, ExDok& dok, const std::string& symbol,
                  const std::string& dbfFile);

// The same, writing the program-wide exchange file GetDbfFileName().
bool LoadDokument(ExDok& dok, const std::string& symbol);

}  // namespace zz
