#pragma once
// TFUstKonList, the contractor picker over the host's customer (MAT_ODB) or
// supplier (MAT_DOS) dictionary, with an incremental filter typed into the
// grid. The rows are read once per dictionary and filtered in memory, so
// typed text never becomes part of a statement.
#include <QSortFilterProxyModel>

#include "gui/settings/ContractorFilter.h"
#include "gui/settings/KeyedDialog.h"

class QComboBox;
class QLabel;
class QStandardItemModel;
class QTableView;

namespace zz {

class TDbAdapter;

class ContractorFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetFilter(const ContractorFilter& filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ContractorFilter filter_;
    int column_ = -1;
};

class TFUstKonList : public KeyedDialog {
    Q_OBJECT

public:
    enum Kind { Customers = 0, Suppliers = 1 };

    // The adapter is borrowed (the module list page's); the picker reads in
    // its transaction.
    explicit TFUstKonList(TDbAdapter* adapter, QWidget* parent = nullptr);

    void SetStartId(int id);
    void SetDictionary(Kind kind);
    Kind CurrentDictionary() const;
    int ChosenId() const { return chosenId_; }

    // Reads the chosen dictionary and re-applies the filter in force.
    void OpenTable();
    const ContractorFilter& Filter() const { return filter_; }
    QTableView* Grid() const { return grid_; }

protected:
    bool HandleKey(QWidget* focus, QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyFilter();
    void Choose();
    QString CurrentField() const;

    TDbAdapter* adapter_;
    ContractorFilter filter_;
    QStandardItemModel* rows_;
    ContractorFilterModel* filtered_;
    QLabel* filterLabel_;
    QComboBox* dictionary_;
    QTableView* grid_;
    int column_ = 0;  // the grid's column, kept while a filter leaves no rows
    int startId_ = -1;
    int chosenId_ = 0;
    bool opened_ = false;
};

// The character a key press produces with the current keyboard state, or a
// null character; Backspace and Tab give '\b' and '\t'.
QChar KeyToChar(const QKeyEvent& key);

}  // namespace zz
