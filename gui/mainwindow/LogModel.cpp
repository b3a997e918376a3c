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
    // The version is read first: rows appended in between only make the
    // next Sync run again.
    const std::uint64_t version = log.Version();
    if (version == version_)
        return 0;
    std::vector<LogRow> rows = log.Rows();
    const std::size_t oldSize = rows_.size();
    const bool onlyAppended = rows.size() >= oldSize && version - version_ == rows.size() - oldSize;
    version_ = version;
    if (onlyAppended) {
        if (rows.size() == oldSize)
            return 0;
        beginInsertRows(QModelIndex(), static_cast<int>(oldSize),
                        static_cast<int>(rows.size()) - 1);
        rows_ = std::move(rows);
        endInsertRows();
        return static_cast<int>(rows_.size() - oldSize);
    }
    beginResetModel();
    rows_ = std::move(rows);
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
