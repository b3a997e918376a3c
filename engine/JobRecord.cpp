#include "engine/JobRecord.h"

#include <cmath>
#include <cstdio>
#include <ctime>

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
        position[f] = query.FieldIndex(names[f]);
    }
    auto value = [&](Field f) {
        return position[f] < 0 ? DbValue{} : query.Value(static_cast<std::size_t>(position[f]));
    };
    auto date = [&](Field f) -> std::optional<double> {
        const DbValue v = value(f);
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
    if (!days) {
        return "";
    }
    // 1899-12-30 is 25569 days before the Unix epoch; whole milliseconds
    // first, then the second they fall in, as the window shows them.
    const long long ms = std::llround((*days - 25569.0) * 86400000.0);
    const auto seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace zz
