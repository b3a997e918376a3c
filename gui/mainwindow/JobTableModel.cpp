#include "gui/mainwindow/JobTableModel.h"

namespace zz {

namespace {
constexpr const char* kColumnNames[TJobTableModel::kAllColumns] = {
    "JOBID", "DOKUMENT", "KON", "DATA", "DATA_GEN", "DATA_SENT", "ERRMSG"};
}

const char* TJobTableModel::ColumnName(int column) {
    return kColumnNames[column];
}

TJobTableModel::TJobTableModel(int visibleColumns, QObject* parent)
    : QAbstractTableModel(parent), visibleColumns_(visibleColumns) {}

QString TJobTableModel::DateText(const QDateTime& value) {
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

bool TJobTableModel::SetRows(std::vector<TJobRow> rows) {
    const bool sameKeys =
        rows.size() == rows_.size() &&
        std::equal(rows.begin(), rows.end(), rows_.begin(),
                   [](const TJobRow& a, const TJobRow& b) { return a.jobId == b.jobId; });
    if (sameKeys) {
        if (rows != rows_) {
            rows_ = std::move(rows);
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
        return false;
    }
    beginResetModel();
    rows_ = std::move(rows);
    currentRow_ = -1;
    endResetModel();
    return true;
}

void TJobTableModel::Clear() {
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    currentRow_ = -1;
    endResetModel();
}

int TJobTableModel::FindJob(std::int64_t jobId) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].jobId == jobId)
            return static_cast<int>(i);
    return -1;
}

int TJobTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TJobTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : visibleColumns_;
}

QVariant TJobTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TJobRow& row = Row(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 0:
                return QString::number(row.jobId);
            case 1:
                return row.dokument;
            case 2:
                return QString::number(row.kon);
            case 3:
                return DateText(row.data);
            case 4:
                return DateText(row.dataGen);
            case 5:
                return DateText(row.dataSent);
            case 6: {
                // One line in the cell; the whole text in the tool tip.
                QString text = row.errMsg;
                text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                text.replace(QLatin1Char('\r'), QLatin1Char(' '));
                return text;
            }
        }
    } else if (role == Qt::ToolTipRole && index.column() == 6 && !row.errMsg.isEmpty()) {
        return row.errMsg;
    } else if (role == Qt::TextAlignmentRole && (index.column() == 0 || index.column() == 2)) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TJobTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < visibleColumns_)
        return QString::fromLatin1(kColumnNames[section]);
    // The row indicator: a triangle at the current row.
    return section == currentRow_ ? QStringLiteral("\u25B8") : QString();
}

void TJobTableModel::SetCurrentRow(int row) {
    if (row == currentRow_)
        return;
    const int old = currentRow_;
    currentRow_ = row;
    for (int section : {old, row})
        if (section >= 0 && section < rowCount())
            emit headerDataChanged(Qt::Vertical, section, section);
}

Qt::ItemFlags TJobTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace zz
