#pragma once
// The module list's grid: a read-only model over the fetched rows and the
// cell painter with the job views' alternate-row shading.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

#include "gui/settings/ModuleRow.h"

namespace zz {

class ModuleGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<TModuleRow> rows);
    const std::vector<TModuleRow>& Rows() const { return rows_; }
    void ReplaceRow(int index, const TModuleRow& row);
    void RemoveRow(int index);
    int IndexOf(int modid) const;  // -1 when absent

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<TModuleRow> rows_;
};

// Darkens the background of every second row by 10 in each colour component.
QColor ShadeAlternateRow(const QColor& background, int recordNumber);

class ModuleGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace zz
