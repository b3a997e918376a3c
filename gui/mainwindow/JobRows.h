#pragma once
// One row of VEX_JOB as the job views show it, and its reading through TQuery.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace zz {

class TQuery;

struct TJobRow {
    std::int64_t jobId = 0;
    QString dokument;
    std::int64_t kon = 0;
    QDateTime data;  // invalid when NULL
    QDateTime dataGen;
    QDateTime dataSent;
    QString status;
    QString errMsg;
    std::int64_t attempts = 0;  // failed delivery attempts
    QDateTime nextTry;          // the next delivery attempt; invalid when none

    bool operator==(const TJobRow&) const = default;
};

// Reads the remaining rows of an opened select over VEX_JOB (all columns).
std::vector<TJobRow> ReadJobRows(TQuery& query);

// Days since 1899-12-30 with the time of day as fraction.
QDateTime DateTimeFromDays(double days);

}  // namespace zz
