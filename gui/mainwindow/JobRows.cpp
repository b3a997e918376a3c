/*
 * Turns each JobRecord from ReadJobRecords into a TJobRow for the views. Date fields, held as day
 * counts, become QDateTime values, and absent ones become invalid dates.
 */
#include "gui/mainwindow/JobRows.h"

#include <cmath>

#include "engine/JobRecord.h"

namespace zz {

// The whole part counts days after 1899-12-30, and the fraction is the time of day rounded to
// milliseconds. For example, 1.5 gives 1899-12-31 12:00. Floor makes -0.25 give 1899-12-29 18:00.
QDateTime DateTimeFromDays(double days) {
    const double whole = std::floor(days);
    const auto ms = static_cast<qint64>(std::llround((days - whole) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

namespace {

QDateTime DateColumn(const std::optional<double>& days) {
    return days ? DateTimeFromDays(*days) : QDateTime();
}

}  // namespace

std::vector<TJobRow> ReadJobRows(TQuery& query) {
    std::vector<TJobRow> rows;
    for (JobRecord& record : ReadJobRecords(query)) {
        TJobRow row;
        row.jobId = record.jobId;
        row.dokument = QString::fromStdString(record.dokument);
        row.kon = record.kon;
        row.data = DateColumn(record.data);
        row.dataGen = DateColumn(record.dataGen);
        row.dataSent = DateColumn(record.dataSent);
        row.status = QString::fromStdString(record.status);
        row.errMsg = QString::fromStdString(record.errMsg);
        row.attempts = record.attempts;
        row.nextTry = DateColumn(record.nextTry);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zz
