/*
 * Shows module rows in a seven-column read-only table and paints its cells. The model keeps its
 * own vector of rows, replaced whole by SetRows or patched one row at a time by ReplaceRow and
 * RemoveRow, and turns each cell into text through CellText. The delegate gets that text from the
 * model's display data and draws it on a background shaded by ShadeAlternateRow.
 */
#include "gui/settings/ModuleGrid.h"

#include <QPainter>
#include <algorithm>

namespace zz {
namespace {

// cCount must stay last, because it sizes kTitles and is the column count the model reports. A new
// column therefore goes before it, together with a title and a CellText case.
enum Column { cModId, cKon, cKonMode, cNazwa, cDokMask, cSendForm, cEmail, cCount };

const char* const kTitles[cCount] = {"ModID",           "Kon",           "Rodzaj kon", "NAZWA",
                                     "Typy dokumentów", "Forma wysyłki", "E-Mail"};

QString CellText(const TModuleRow& row, int column) {
    switch (column) {
        case cModId:
            return QString::number(row.MODID);
        case cKon:
            return QString::number(row.KON);
        // KONMODE and SENDFORM show their mapped labels, so an unknown stored value reads "ERR"
        // and an empty one shows blank.
        case cKonMode:
            return QString::fromStdString(ModuleCellText(row.KONMODE));
        case cNazwa:
            return QString::fromStdString(row.NAZWA).trimmed();
        case cDokMask:
            return QString::fromStdString(row.DOKMASK);
        case cSendForm:
            return QString::fromStdString(ModuleCellText(row.SENDFORM));
        case cEmail:
            return QString::fromStdString(row.EMAIL);
        default:
            return {};
    }
}

}  // namespace

void ModuleGridModel::SetRows(std::vector<TModuleRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ModuleGridModel::ReplaceRow(int index, const TModuleRow& row) {
    // at() throws std::out_of_range for a bad index before any signal is sent. The signal spans
    // columns 0 to cCount - 1, so every cell of the row repaints.
    rows_.at(index) = row;
    emit dataChanged(this->index(index, 0), this->index(index, cCount - 1));
}

void ModuleGridModel::RemoveRow(int index) {
    beginRemoveRows({}, index, index);
    rows_.erase(rows_.begin() + index);
    endRemoveRows();
}

int ModuleGridModel::IndexOf(int modid) const {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [modid](const TModuleRow& r) { return r.MODID == modid; });
    // This is a linear search. When ids repeat, the first matching row wins.
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int ModuleGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ModuleGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cCount;
}

QVariant ModuleGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return CellText(rows_.at(index.row()), index.column());
}

QVariant ModuleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < cCount ? QString::fromUtf8(kTitles[section]) : QVariant();
    return QVariant();
}

QColor ShadeAlternateRow(const QColor& background, int recordNumber) {
    // Odd record numbers keep the colour, and even ones lose 10 per component, floored at 0, with
    // alpha kept. For example, (255, 255, 255) becomes (245, 245, 245) and (5, 120, 200) becomes
    // (0, 110, 190).
    if (recordNumber % 2 != 0)
        return background;
    return QColor(std::max(0, background.red() - 10), std::max(0, background.green() - 10),
                  std::max(0, background.blue() - 10), background.alpha());
}

void ModuleGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor normal = selected ? option.palette.color(group, QPalette::Highlight)
                                   : option.palette.color(group, QPalette::Base);
    painter->save();
    // Rows are numbered from 1 here, so row 0 (record 1) keeps the plain colour and row 1 (record
    // 2) is darkened. Selected rows are shaded the same way.
    painter->fillRect(option.rect, ShadeAlternateRow(normal, index.row() + 1));
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // Text sits 2 px in from the left, top and right, and is elided to that width so it never
    // spills into the next cell.
    const QRect text = option.rect.adjusted(2, 2, -2, 0);
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(option.palette.color(group, QPalette::Text), 1, Qt::DotLine));
        // The rectangle is shrunk by 1 px at the right and bottom so the dotted outline falls
        // inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

}  // namespace zz
