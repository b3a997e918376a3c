#pragma once
// The exchange DBF file for the ZEFO system: the rows of a query written as a
// FoxPro-readable dBASE table (Windows-1250, language driver 0xC8).
#include <string>

namespace zz {

class TQuery;

// The program-wide exchange file: the temporary folder + "zefo.dbf".
std::string GetDbfFileName();
// The exchange file of one job: the temporary folder + "zefo_<jobId>.dbf".
// Every job gets its own, so a script always finds its own document's rows
// even when several documents are loaded in one cycle; it lies outside the
// working folders, whose files are all delivered.
std::string GetDbfFileName(int jobId);

class TExportZEFO4EXDBF {
public:
    // Writes every row of the open query into `fileName` (deleted first),
    // one column per result column: name cut to the 10 characters a DBF field
    // name holds (made unique), type and width from the result column. The
    // query stands on its first row afterwards. Throws zz::Error.
    static void SaveToDBF(TQuery& query, const std::string& fileName);
};

}  // namespace zz
