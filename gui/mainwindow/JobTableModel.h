#pragma once
// The rows of one job view: VEX_JOB rows of one state, in the database's
// order. The first visibleColumns of JOBID, DOKUMENT, KON, DATA, DATA_GEN,
// DATA_SENT, ERRMSG are shown; record numbers count from 1.
#include <QAbstractTableModel>
#include <vector>

#include "gui/mainwindow/JobRows.h"

namespace zz {

class TJobTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kAllColumns = 7;
    static const char* ColumnName(int column);

    TJobTableModel(int visibleColumns, QObject* parent = nullptr);

    // Replaces the rows; a list with the same JOBIDs in the same order only
    // updates the cells, so selection and scroll position stay untouched.
    // Returns true when the model was reset.
    bool SetRows(std::vector<TJobRow> rows);
    void Clear();

    const TJobRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int FindJob(std::int64_t jobId) const;  // -1 when absent
    // The row the view's row indicator marks.
    void SetCurrentRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString DateText(const QDateTime& value);

private:
    int visibleColumns_;
    int currentRow_ = -1;
    std::vector<TJobRow> rows_;
};

}  // namespace zz
