#pragma once
// A job view: read-only, whole rows, column titles, a row indicator, grid
// lines and alternate-row shading. With multiSelect (pages 2 and 3) several
// rows can be selected, the selection stays visible without focus, and
// Shift+click selects the rows between the clicked row and the shared
// selection anchor.
#include <QTableView>
#include <vector>

#include "gui/mainwindow/JobTableModel.h"

namespace zz {

class TJobGrid : public QTableView {
    Q_OBJECT
public:
    // anchor: the record number (from 1) shared by the multi-selection views.
    TJobGrid(JobColumns columns, bool multiSelect, int* anchor, QWidget* parent = nullptr);

    TJobTableModel* JobModel() const { return model_; }
    bool MultiSelect() const { return multiSelect_; }

    // Takes the rows read again (the first of the view; more: the table
    // holds further ones), keeping the current row (and the selection) when
    // those jobs are still there.
    void Refresh(std::vector<TJobRow> rows, bool more);
    void CloseView();  // no rows until the next Refresh
    bool IsOpen() const { return open_; }

    int CurrentRow() const;  // -1 without rows
    void GoToRow(int row);   // current row without touching the selection
    // Selected rows in view order.
    std::vector<int> SelectedRowNumbers() const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void SelectTowardsAnchor();

    TJobTableModel* model_;
    bool multiSelect_;
    int* anchor_;
    bool open_ = false;
    bool anchorFrozen_ = false;
};

}  // namespace zz
