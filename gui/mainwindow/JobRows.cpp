#include "gui/mainwindow/JobRows.h"

#include <cmath>

#include "db/Query.h"

namespace zz {

QDateTime DateTimeFromDays(double days) {
    const double whole = std::floor(days);
    const auto ms = static_cast<qint64>(std::llround((days - whole) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

namespace {

QDateTime DateColumn(const TQuery& query, std::size_t index) {
    const DbValue value = query.Value(index);
    if (value.isNull)
        return {};
    return DateTimeFromDays(value.number);
}

}  // namespace

std::vector<TJobRow> ReadJobRows(TQuery& query) {
    // Column positions by name, so the select may list them in any order.
    enum Field {
        JobId,
        Dokument,
        Kon,
        Data,
        DataGen,
        DataSent,
        Status,
        ErrMsg,
        Attempts,
        NextTry,
        FieldCount
    };
    static const char* const names[FieldCount] = {"JOBID",    "DOKUMENT",  "KON",    "DATA",
                                                  "DATA_GEN", "DATA_SENT", "STATUS", "ERRMSG",
                                                  "ATTEMPTS", "NEXT_TRY"};
    std::size_t position[FieldCount];
    bool present[FieldCount] = {};
    const auto& columns = query.Columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (int f = 0; f < FieldCount; ++f)
            if (columns[c].name == names[f]) {
                position[f] = c;
                present[f] = true;
            }
    auto text = [&](Field f) {
        return present[f] ? QString::fromStdString(query.Value(position[f]).text) : QString();
    };
    auto date = [&](Field f) { return present[f] ? DateColumn(query, position[f]) : QDateTime(); };
    auto integer = [&](Field f) -> std::int64_t {
        return present[f] ? query.Value(position[f]).integer : 0;
    };

    std::vector<TJobRow> rows;
    for (; !query.Eof(); query.Next()) {
        TJobRow row;
        row.jobId = integer(JobId);
        row.dokument = text(Dokument);
        row.kon = integer(Kon);
        row.data = date(Data);
        row.dataGen = date(DataGen);
        row.dataSent = date(DataSent);
        row.status = text(Status);
        row.errMsg = text(ErrMsg);
        row.attempts = integer(Attempts);
        row.nextTry = date(NextTry);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zz
