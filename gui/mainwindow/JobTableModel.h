#pragma once
// The rows of one job view: VEX_JOB rows of one state in JOBID order, read a
// page at a time as the view scrolls to its end (canFetchMore/fetchMore), so
// the view holds what it has shown, not the whole history. It shows the
// given columns; record numbers count from 1.
#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "engine/JobViews.h"
#include "gui/mainwindow/JobRows.h"

namespace zz {

using JobColumns = std::vector<JobColumn>;

class TJobTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static const char* ColumnName(JobColumn column);

    static constexpr int kPageSize = 200;
    // Reads at most count rows of the view's state with a JOBID above
    // afterJobId, in JOBID order; throws the database's error.
    using FetchRows = std::function<std::vector<TJobRow>(std::int64_t afterJobId, int count)>;

    explicit TJobTableModel(JobColumns columns, QObject* parent = nullptr);

    const JobColumns& Columns() const { return columns_; }

    void SetFetch(FetchRows fetch) { fetch_ = std::move(fetch); }
    // Replaces the rows (the first ones of the view, in JOBID order); more:
    // the table has further rows after them. A list with the same JOBIDs in
    // the same order only updates the cells, so selection and scroll
    // position stay untouched. Returns true when the model was reset.
    bool SetRows(std::vector<TJobRow> rows, bool more);
    void Clear();
    // How many rows a refresh reads: what the view holds, at least a page.
    int RefreshCount() const;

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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static QString DateText(const QDateTime& value);

private:
    JobColumns columns_;
    int currentRow_ = -1;
    std::vector<TJobRow> rows_;  // ascending JOBIDs
    bool more_ = false;
    FetchRows fetch_;
};

}  // namespace zz
