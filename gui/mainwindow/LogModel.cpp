/*
 * Keeps the log view's copy of the event log store up to date. Sync reads the rows past those
 * already held, together with the store's version. It then either appends those rows with an
 * insert notice or, when the version shows more happened than appending, rereads the whole store
 * under a model reset. data serves the row text in column 0 and the kind letter in column 1, with
 * KindColour as the foreground of both.
 */
#include "gui/mainwindow/LogModel.h"

namespace zz {

QColor TLogModel::KindColour(char kind) {
    switch (kind) {
        case 'S':
            return QColor(0, 128, 0);
        case 'R':
            return QColor(255, 0, 0);
        case 'B':
        case 'E':
            return QColor(128, 128, 0);
        default:
            return QColor(0, 0, 0);
    }
}

int TLogModel::Sync() {
    EventLog& log = EventLog::Instance();
    // Only the rows after those held are copied. When the version grew by
    // exactly their number, nothing but appending happened in between;
    // otherwise the store was emptied meanwhile and is taken over whole.
    std::uint64_t version = 0;
    std::vector<LogRow> fresh = log.RowsFrom(rows_.size(), &version);
    // An unchanged version means nothing was added, so no signal is sent and 0 is returned.
    if (version == version_)
        return 0;
    // Example: 10 rows held at version 10, and the store now holds 13 rows at version 13. fresh
    // has 3 rows and 13 - 10 == 3, so rows 10 to 12 are inserted.
    if (version - version_ == fresh.size()) {
        version_ = version;
        // The first new row index is taken before the insert, because beginInsertRows must see the
        // count as it was.
        const int first = rowCount();
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(fresh.size()) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
        endInsertRows();
        return static_cast<int>(fresh.size());
    }
    // The first read started at the held count, which no longer matches the store, so it is
    // discarded and everything is read from row 0.
    std::vector<LogRow> rows = log.RowsFrom(0, &version);
    beginResetModel();
    rows_ = std::move(rows);
    version_ = version;
    endResetModel();
    return static_cast<int>(rows_.size());
}

int TLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TLogModel::data(const QModelIndex& index, int role) const {
    // A row past the end yields an empty variant rather than an index into rows_.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LogRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? QString::fromStdString(row.text) : QString(QChar(row.kind));
    if (role == Qt::ForegroundRole)
        return KindColour(row.kind);
    return {};
}

}  // namespace zz
