/*
 * Holds a view's job rows and its column list, and serves them to a table view. Each refresh
 * passes through SetRows, which merges when the held rows keep their job ids and order, and
 * otherwise resets. fetchMore appends further pages through the fetch_ callback, using the last
 * held job id as the key. data formats cells per column. The vertical header draws a triangle at
 * the row given by SetCurrentRow.
 */
#include "gui/mainwindow/JobTableModel.h"

#include <algorithm>
#include <exception>

#include "base/EventLog.h"

namespace zz {

const char* TJobTableModel::ColumnName(JobColumn column) {
    return JobColumnName(column);
}

TJobTableModel::TJobTableModel(JobColumns columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

QString TJobTableModel::DateText(const QDateTime& value) {
    // An invalid date shows as an empty cell.
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

bool TJobTableModel::SetRows(std::vector<TJobRow> rows, bool more) {
    more_ = more;
    // The rows held so far come first again: only their cells change and
    // the new rows are appended (jobs that reached this state since).
    const std::size_t held = rows_.size();
    // Merging requires that the new list is at least as long as the held one and starts with the
    // same job ids in the same order. With held ids 3,5, the list 3,5,8 merges, but 5,8 resets.
    const bool sameKeys =
        rows.size() >= held &&
        std::equal(rows_.begin(), rows_.end(), rows.begin(),
                   [](const TJobRow& a, const TJobRow& b) { return a.jobId == b.jobId; });
    if (sameKeys) {
        // One dataChanged signal covers the whole table, and it is sent only when some field of a
        // held row differs.
        if (!std::equal(rows_.begin(), rows_.end(), rows.begin())) {
            std::move(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(held),
                      rows_.begin());
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
        if (rows.size() > held) {
            beginInsertRows(QModelIndex(), static_cast<int>(held),
                            static_cast<int>(rows.size()) - 1);
            rows_.insert(rows_.end(),
                         std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(held)),
                         std::make_move_iterator(rows.end()));
            endInsertRows();
        }
        // Returning false tells the caller that row positions are unchanged.
        return false;
    }
    beginResetModel();
    rows_ = std::move(rows);
    // A reset invalidates the row marker.
    currentRow_ = -1;
    endResetModel();
    return true;
}

void TJobTableModel::Clear() {
    // more_ is cleared even when there are no rows, so no fetch follows a close.
    more_ = false;
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    currentRow_ = -1;
    endResetModel();
}

int TJobTableModel::RefreshCount() const {
    // Never below kPageSize. It grows with the rows that fetches have added.
    return std::max(rowCount(), kPageSize);
}

int TJobTableModel::FindJob(std::int64_t jobId) const {
    // The binary search assumes rows ascend by jobId; otherwise a present job may be reported as
    // missing (-1).
    const auto found =
        std::lower_bound(rows_.begin(), rows_.end(), jobId,
                         [](const TJobRow& row, std::int64_t id) { return row.jobId < id; });
    if (found == rows_.end() || found->jobId != jobId)
        return -1;
    return static_cast<int>(found - rows_.begin());
}

bool TJobTableModel::canFetchMore(const QModelIndex& parent) const {
    // Fetching is possible only at the root, only while more_ is set, and only when a fetch_
    // callback exists.
    return !parent.isValid() && more_ && fetch_;
}

void TJobTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    std::vector<TJobRow> page;
    try {
        // Asks for the page after the last held job id, or from 0 when there are no rows.
        page = fetch_(rows_.empty() ? 0 : rows_.back().jobId, kPageSize);
    } catch (const std::exception& e) {
        // The next refresh reconnects and offers the rest again.
        more_ = false;
        LogError("UpdateViews", e.what());
        return;
    }
    // A full page keeps fetching possible; a shorter one means the table has no more rows.
    more_ = static_cast<int>(page.size()) == kPageSize;
    if (page.empty())
        return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(page.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(page.begin()),
                 std::make_move_iterator(page.end()));
    endInsertRows();
}

int TJobTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TJobTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TJobTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const TJobRow& row = Row(index.row());
    const JobColumn column = columns_[static_cast<std::size_t>(index.column())];
    if (role == Qt::DisplayRole) {
        switch (column) {
            case JobColumn::JobId:
                return QString::number(row.jobId);
            case JobColumn::Dokument:
                return row.dokument;
            case JobColumn::Kon:
                return QString::number(row.kon);
            case JobColumn::Data:
                return DateText(row.data);
            case JobColumn::DataGen:
                return DateText(row.dataGen);
            case JobColumn::DataSent:
                return DateText(row.dataSent);
            case JobColumn::ErrMsg: {
                // One line in the cell; the whole text in the tool tip.
                QString text = row.errMsg;
                // CRLF is replaced first, so a Windows line break becomes one space rather than
                // two.
                text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                text.replace(QLatin1Char('\r'), QLatin1Char(' '));
                return text;
            }
            case JobColumn::Attempts:
                return QString::number(row.attempts);
            case JobColumn::NextTry:
                return DateText(row.nextTry);
        }
    } else if (role == Qt::ToolTipRole && column == JobColumn::ErrMsg && !row.errMsg.isEmpty()) {
        return row.errMsg;
    } else if (role == Qt::TextAlignmentRole &&
               (column == JobColumn::JobId || column == JobColumn::Kon ||
                column == JobColumn::Attempts)) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TJobTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // A horizontal section in range gets its column name; any other request gets the marker text.
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount())
        return QString::fromLatin1(ColumnName(columns_[static_cast<std::size_t>(section)]));
    // The row indicator: a triangle at the current row.
    return section == currentRow_ ? QStringLiteral("\u25B8") : QString();
}

void TJobTableModel::SetCurrentRow(int row) {
    if (row == currentRow_)
        return;
    const int old = currentRow_;
    currentRow_ = row;
    // Both the old and the new section are repainted, so the marker moves. Values out of range,
    // such as -1, are skipped.
    for (int section : {old, row})
        if (section >= 0 && section < rowCount())
            emit headerDataChanged(Qt::Vertical, section, section);
}

Qt::ItemFlags TJobTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are enabled and selectable but never editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace zz
