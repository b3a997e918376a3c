#pragma once
// The rows of the event log as the log view shows them: a copy of the
// store, brought up to date on the GUI thread when rows were added by
// copying only the new rows.
// Column 0 is the row text, column 1 the kind letter (not shown).
#include <QAbstractTableModel>
#include <QColor>
#include <cstdint>
#include <vector>

#include "base/EventLog.h"

namespace zz {

class TLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes over what the store holds now; returns the number of rows
    // appended since the last call (a reset counts all rows).
    int Sync();

    static QColor KindColour(char kind);
    char Kind(int row) const { return rows_[static_cast<std::size_t>(row)].kind; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<LogRow> rows_;
    std::uint64_t version_ = 0;
};

}  // namespace zz
