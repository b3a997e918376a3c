/*
 * Turns the rows of an open VEX_JOB select into JobRecord values. ReadJobRecords looks up each
 * column's position once, then reads every remaining row through those positions. JobDateText
 * formats the optional date fields for display.
 */
#include "engine/JobRecord.h"

#include "db/DbValueConvert.h"
#include "db/Query.h"

namespace zz {

std::vector<JobRecord> ReadJobRecords(TQuery& query) {
    // Column positions by name, so the select may list them in any order.
    enum Field { JobId, Dokument, Kon, Data, DataGen, DataSent, Status, ErrMsg, Attempts, NextTry };
    static const char* const names[] = {"JOBID",     "DOKUMENT", "KON",    "DATA",     "DATA_GEN",
                                        "DATA_SENT", "STATUS",   "ERRMSG", "ATTEMPTS", "NEXT_TRY"};
    constexpr int kFields = static_cast<int>(std::size(names));
    int position[kFields];
    for (int f = 0; f < kFields; ++f) {
        // A negative index means the select does not list the column, and value() then returns a
        // default DbValue for it.
        position[f] = query.FieldIndex(names[f]);
    }
    auto value = [&](Field f) {
        return position[f] < 0 ? DbValue{} : query.Value(static_cast<std::size_t>(position[f]));
    };
    auto date = [&](Field f) -> std::optional<double> {
        const DbValue v = value(f);
        // Dates stay numeric day counts, and a NULL becomes no value instead of a number.
        return v.isNull ? std::nullopt : std::optional<double>(v.number);
    };

    std::vector<JobRecord> rows;
    for (; !query.Eof(); query.Next()) {
        JobRecord row;
        row.jobId = value(JobId).integer;
        row.dokument = value(Dokument).text;
        row.kon = value(Kon).integer;
        row.data = date(Data);
        row.dataGen = date(DataGen);
        row.dataSent = date(DataSent);
        row.status = value(Status).text;
        row.errMsg = value(ErrMsg).text;
        row.attempts = value(Attempts).integer;
        row.nextTry = date(NextTry);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string JobDateText(const std::optional<double>& days) {
    return days ? DateTimeText(*days) : std::string();
}

}  // namespace zz
