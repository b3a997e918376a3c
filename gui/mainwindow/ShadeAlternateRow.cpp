/*
 * Paints job view cells on a background shaded by record number, then lets the base delegate draw
 * the content over it. The shaded colour is derived from either the selection or the base colour.
 * It is written back into the option, so the base painter keeps that shade instead of drawing its
 * own.
 */
#include "gui/mainwindow/ShadeAlternateRow.h"

#include <QPainter>

namespace zz {

void TShadedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    // The colour group follows the cell's state: disabled when not enabled, otherwise active or
    // inactive by window activity.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor normal = selected ? opt.palette.color(group, QPalette::Highlight)
                                   : opt.palette.color(group, QPalette::Base);
    // index.row() + 1 turns the zero-based row into the record number, which counts from 1.
    const QColor shaded = ShadeAlternateRow(normal, index.row() + 1);
    painter->fillRect(opt.rect, shaded);
    // A selected cell gets the shaded highlight, and any other cell gets the shaded background
    // brush.
    if (selected) {
        opt.palette.setColor(group, QPalette::Highlight, shaded);
    } else {
        opt.backgroundBrush = shaded;
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

}  // namespace zz
