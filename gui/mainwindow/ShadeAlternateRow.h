#pragma once
// Alternate-row shading of the job views: rows with an even record number
// (counted from 1) get a background 10 darker in each colour component. The
// colour rule is shared with the module list of the settings dialog.
#include <QColor>
#include <QStyledItemDelegate>

#include "gui/settings/ModuleGrid.h"  // ShadeAlternateRow(background, recordNumber)

namespace zz {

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
