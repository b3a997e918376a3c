/*
 * Shows job rows from a TJobTableModel it owns, with a narrow header that marks the current row
 * and a delegate that shades alternate rows. Refresh hands new rows to the model. When the model
 * resets, it restores the selection and the current row by job id. In multi-select grids, the row
 * left by each move of the current row becomes the shared 1-based anchor. A Shift mouse gesture
 * only moves the current row, and its release then selects every row between that row and the
 * anchor. The flag anchorFrozen_ keeps these programmatic moves from overwriting the anchor.
 */
#include "gui/mainwindow/JobGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <set>

#include "gui/mainwindow/ShadeAlternateRow.h"

namespace zz {

namespace {

// The narrow row indicator left of the rows; the model marks the current row.
class TRowIndicator : public QHeaderView {
public:
    // Rows keep a fixed height of 18 pixels, and the row marker is centred in each header section.
    explicit TRowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(18);
        setDefaultAlignment(Qt::AlignCenter);
    }

protected:
    // The indicator is only 14 pixels wide; its height still comes from the base header.
    QSize sizeHint() const override { return {14, QHeaderView::sizeHint().height()}; }
};

// Returns widths in pixels. The Data column is 120 when wide and 106 otherwise. The final 100
// covers any column value outside the listed cases.
int ColumnWidth(JobColumn column, bool wide) {
    switch (column) {
        case JobColumn::JobId:
        case JobColumn::Attempts:
            return 60;
        case JobColumn::Dokument:
            return 77;
        case JobColumn::Kon:
            return 111;
        case JobColumn::Data:
            return wide ? 120 : 106;
        case JobColumn::DataGen:
        case JobColumn::DataSent:
        case JobColumn::NextTry:
            return 120;
        case JobColumn::ErrMsg:
            return 400;
    }
    return 100;
}

}  // namespace

// The grid dereferences anchor on multi-select moves, so the int it points to must outlive the
// grid.
TJobGrid::TJobGrid(JobColumns columns, bool multiSelect, int* anchor, QWidget* parent)
    : QTableView(parent),
      model_(new TJobTableModel(std::move(columns), this)),
      multiSelect_(multiSelect),
      anchor_(anchor) {
    setModel(model_);
    setVerticalHeader(new TRowIndicator(this));
    setItemDelegate(new TShadedRowDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    const JobColumns& shown = model_->Columns();
    // The wide flag is set when more than four columns are shown. With five columns, for example,
    // Data gets 120 pixels.
    for (std::size_t c = 0; c < shown.size(); ++c)
        // Page 0 keeps its fixed widths; elsewhere DATA shows its seconds too.
        setColumnWidth(static_cast<int>(c), ColumnWidth(shown[c], shown.size() > 4));
    if (multiSelect) {
        // The selection stays visible while the view has no focus.
        QPalette pal = palette();
        // The inactive highlight colours are copied from the active ones, so focus loss does not
        // grey out the selection.
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(pal);
    }
}

int TJobGrid::CurrentRow() const {
    const QModelIndex current = currentIndex();
    // With no valid current index, row 0 counts as current when rows exist. Otherwise the result
    // is -1.
    return current.isValid() ? current.row() : (model_->rowCount() > 0 ? 0 : -1);
}

void TJobGrid::GoToRow(int row) {
    // Out-of-range rows are ignored. The current column is kept, or column 0 when there is none.
    if (row < 0 || row >= model_->rowCount())
        return;
    const int column = std::max(currentIndex().column(), 0);
    // NoUpdate moves only the current index and leaves the selection as it is.
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::NoUpdate);
}

std::vector<int> TJobGrid::SelectedRowNumbers() const {
    std::vector<int> rows;
    // selectedRows lists only rows whose every column is selected. Sorting turns selection order
    // into view order.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TJobGrid::Refresh(std::vector<TJobRow> rows, bool more) {
    // The current and selected job ids are saved before the rows change, because row numbers may
    // shift.
    const int oldRow = currentIndex().row();
    const std::int64_t currentJob = oldRow >= 0 ? model_->Row(oldRow).jobId : 0;
    std::set<std::int64_t> selectedJobs;
    for (int row : SelectedRowNumbers())
        selectedJobs.insert(model_->Row(row).jobId);

    open_ = true;
    const bool frozen = anchorFrozen_;
    anchorFrozen_ = true;  // moving back to the same job is no change of row
    // SetRows returns true only on a model reset. A merge keeps every held row at its position, so
    // the selection and current row stay valid.
    if (model_->SetRows(std::move(rows), more)) {
        QItemSelection selection;
        for (int row = 0; row < model_->rowCount(); ++row)
            if (selectedJobs.count(model_->Row(row).jobId))
                selection.select(model_->index(row, 0),
                                 model_->index(row, model_->columnCount() - 1));
        // ClearAndSelect replaces the selection with exactly the rows whose jobs were selected
        // before.
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        int row = oldRow >= 0 ? model_->FindJob(currentJob) : -1;
        if (row < 0 && model_->rowCount() > 0)
            row = std::clamp(oldRow, 0, model_->rowCount() - 1);
        GoToRow(row);
    }
    // The previous value is restored rather than cleared, so a freeze already in force survives
    // the refresh.
    anchorFrozen_ = frozen;
}

void TJobGrid::CloseView() {
    open_ = false;
    model_->Clear();
}

// Shift combined with a press, a move or a release only moves the current row in a multi-select
// grid. Other events keep the default behaviour.
QItemSelectionModel::SelectionFlags TJobGrid::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // Shift with the mouse moves the current row only; the release selects
    // the range towards the anchor.
    if (multiSelect_ && event &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonRelease) &&
        (static_cast<const QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier))
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void TJobGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // The base handling runs first, so the current row is the clicked row before the range is
    // selected.
    if (multiSelect_ && (event->modifiers() & Qt::ShiftModifier) && model_->rowCount() > 0)
        SelectTowardsAnchor();
}

// Walks one row at a time from the current row to the anchor row, adding each row to the existing
// selection and moving the current row along. For example, current row 2 with anchor 6 selects
// rows 2 to 5 and ends on row 5. Freezing stops these moves from resetting the anchor, and
// disabling updates avoids repainting at each step.
void TJobGrid::SelectTowardsAnchor() {
    anchorFrozen_ = true;
    setUpdatesEnabled(false);
    const int last = model_->rowCount() - 1;
    // An anchor outside the view ends the walk at the first or last row.
    const int anchorRow = std::clamp(*anchor_ - 1, 0, last);
    int row = std::clamp(CurrentRow(), 0, last);
    const int step = anchorRow > row ? 1 : -1;
    for (;;) {
        selectionModel()->select(model_->index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (row == anchorRow)
            break;
        row += step;
        GoToRow(row);
    }
    setUpdatesEnabled(true);
    anchorFrozen_ = false;
}

void TJobGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Only a move to a different row while unfrozen records the left row, stored 1-based, as the
    // anchor.
    if (multiSelect_ && !anchorFrozen_ && previous.isValid() && previous.row() != current.row())
        *anchor_ = previous.row() + 1;
    // This keeps the model's triangle marker in step with the current row. An invalid index clears
    // it with -1.
    model_->SetCurrentRow(current.isValid() ? current.row() : -1);
}

}  // namespace zz
