/*
 * Shows the event log as a table view over its own TLogModel. The constructor fixes every row at
 * kRowHeight, hides both headers and the kind column, and gives the empty area kBackground. A
 * private delegate draws each cell bold, in the model's foreground colour, on that background.
 * RowsAdded syncs the model and can scroll, a wheel notch moves two rows, and a resize stretches
 * column 0 to the viewport and reports the width through widthChanged.
 */
#include "gui/mainwindow/LogView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

namespace zz {

namespace {

class TLogCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        // The whole cell is filled with kBackground whatever its state, so no hover or focus
        // shading shows through.
        painter->fillRect(option.rect, TLogView::kBackground);
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        // Clipping keeps a long line inside its cell; the text starts 2 pixels in from the left
        // and top.
        painter->setClipRect(option.rect);
        const QRect text = option.rect.adjusted(2, 2, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

}  // namespace

TLogView::TLogView(QWidget* parent) : QTableView(parent), model_(new TLogModel(this)) {
    setModel(model_);
    setItemDelegate(new TLogCellDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed resize mode with both the default and the minimum size at kRowHeight keeps every row
    // 16 pixels high.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    // With per-item scrolling, scrollbar values count rows, which wheelEvent and RowsAdded rely
    // on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColumnWidth(1, 0);
    setColumnHidden(1, true);
    // The Base colour is set for all three groups so the area below the last row matches the
    // delegate's fill.
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, kBackground);
    setPalette(pal);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void TLogView::RowsAdded(bool scroll) {
    const int added = model_->Sync();
    if (!scroll || added == 0)
        return;
    updateGeometries();  // the scroll range must know the new rows
    QScrollBar* bar = verticalScrollBar();
    // Example: value 40, pageStep 20 and 3 new rows give a target of 100, then clipped to the
    // maximum. The product is computed in long long so it cannot overflow int.
    const long long target = bar->value() + static_cast<long long>(bar->pageStep()) * added;
    bar->setValue(static_cast<int>(std::min<long long>(target, bar->maximum())));
}

void TLogView::wheelEvent(QWheelEvent* event) {
    // angleDelta counts 120 per notch, so a smaller delta gives 0 notches and no scroll. A delta
    // of 240 gives 2 notches, and the value drops by 4 rows.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() - 2 * notches);
    }
    // The event is accepted even without a scroll, so it does not reach the parent.
    event->accept();
}

void TLogView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Column 0 takes the full viewport width, since the horizontal scrollbar is always off.
    setColumnWidth(0, viewport()->width());
    // Hidden resizes, such as those during construction, report nothing.
    if (isVisible())
        emit widthChanged(width());
}

}  // namespace zz
