#pragma once
// Alternate-row shading of the data views: rows with an even record number
// (counted from 1) get a background 10 darker in each colour component.
#include <QColor>
#include <QStyledItemDelegate>

namespace zz {

QColor ShadeAlternateRow(int recordNumber, const QColor& background);

// Paints the cell background (normal or selection colour) shaded by
// ShadeAlternateRow, then the cell as usual.
class TShadedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace zz
