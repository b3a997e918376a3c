/*
 * Lets the user pick a contractor from one of two tables, chosen by the combo box or F3. OpenTable
 * loads the rows into a QStandardItemModel, which the grid shows through ContractorFilterModel.
 * HandleKey feeds keys typed into the grid to ContractorFilter. ApplyFilter then pushes the filter
 * into the proxy, refreshes the label and puts the current cell on the first row. Enter or a
 * double click stores the row's ID in chosenId_ and accepts. column_ follows the grid's current
 * column and names the field the filter works on.
 */
#include "gui/settings/ContractorPicker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

#include "base/MessageBoxes.h"
#include "db/DbAdapter.h"

namespace zz {
namespace {

// Indexed by the dictionary kind, so the order matches the combo box items.
const char* const kTables[] = {"MAT_ODB", "MAT_DOS"};
// The order of the model's columns and of the select list; CurrentField indexes this array by
// column_.
const char* const kFields[] = {"ID", "LOGO", "NAZWA", "CD_NAZWA"};

}  // namespace

// Turns a key into the character ContractorFilter::Key expects. A key producing no text or several
// characters gives a null QChar, which HandleKey leaves to the grid.
QChar KeyToChar(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Backspace)
        return QLatin1Char('\b');
    if (key.key() == Qt::Key_Tab)
        return QLatin1Char('\t');
    const QString text = key.text();
    return text.size() == 1 ? text.front() : QChar();
}

void ContractorFilterModel::SetFilter(const ContractorFilter& filter) {
    filter_ = filter;
    // The column is found by a header text equal to the filter's column. It stays -1 when there is
    // none, and then every row passes.
    column_ = -1;
    if (sourceModel())
        for (int c = 0; c < sourceModel()->columnCount(); ++c)
            if (sourceModel()->headerData(c, Qt::Horizontal).toString() == filter.Column())
                column_ = c;
    // invalidateFilter runs filterAcceptsRow again over all source rows.
    invalidateFilter();
}

bool ContractorFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& parent) const {
    if (!filter_.Active() || column_ < 0)
        return true;
    return filter_.Matches(sourceModel()->index(sourceRow, column_, parent).data().toString());
}

TFUstKonList::TFUstKonList(TDbAdapter* adapter, QWidget* parent)
    : KeyedDialog(parent), adapter_(adapter) {
    setObjectName("TFUstKonList");
    setWindowTitle(QStringLiteral("FUstKonList"));
    resize(640, 460);

    filterLabel_ = new QLabel(filter_.Label(), this);
    filterLabel_->setObjectName("lbFiltr");
    QFont bold = filterLabel_->font();
    bold.setBold(true);
    filterLabel_->setFont(bold);
    auto* hint = new QLabel(QStringLiteral("TAB aby wyłączyć filtr"), this);
    dictionary_ = new QComboBox(this);
    dictionary_->setObjectName("cbSlownik");
    dictionary_->addItems(
        {QStringLiteral("Słownik odbiorców"), QStringLiteral("Słownik dostawców")});

    rows_ = new QStandardItemModel(0, 4, this);
    for (int c = 0; c < 4; ++c)
        rows_->setHorizontalHeaderItem(c, new QStandardItem(QString::fromLatin1(kFields[c])));
    filtered_ = new ContractorFilterModel(this);
    filtered_->setSourceModel(rows_);
    grid_ = new QTableView(this);
    grid_->setObjectName("dgKontrahenci");
    grid_->setModel(filtered_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With tab navigation off, Tab does not move the current cell.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 60);
    grid_->setColumnWidth(1, 110);
    grid_->setColumnWidth(2, 260);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Filtrowanie:"), this), 0, 0);
    layout->addWidget(filterLabel_, 0, 1);
    layout->addWidget(hint, 0, 2, Qt::AlignRight);
    layout->addWidget(new QLabel(QStringLiteral("Rodzaj słownika (Zmiana klawiszem F3):"), this), 1,
                      0, 1, 2);
    layout->addWidget(dictionary_, 1, 2);
    layout->addWidget(grid_, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    // column_ records the column the user moves to; an invalid index leaves it as it was.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    column_ = current.column();
            });
    // activated fires only on a user choice, so SetDictionary alone does not reload; F3 calls
    // OpenTable itself.
    connect(dictionary_, &QComboBox::activated, this, [this] { OpenTable(); });
    connect(grid_, &QTableView::doubleClicked, this, &TFUstKonList::Choose);
}

void TFUstKonList::SetStartId(int id) {
    startId_ = id;
}

void TFUstKonList::SetDictionary(Kind kind) {
    dictionary_->setCurrentIndex(kind);
}

TFUstKonList::Kind TFUstKonList::CurrentDictionary() const {
    return dictionary_->currentIndex() == Suppliers ? Suppliers : Customers;
}

void TFUstKonList::showEvent(QShowEvent* event) {
    KeyedDialog::showEvent(event);
    // opened_ makes the load and the start selection happen on the first show only.
    if (opened_)
        return;
    opened_ = true;
    OpenTable();
    // The first filtered row whose ID equals startId_ becomes current; a negative startId_ skips
    // the search.
    if (startId_ >= 0) {
        for (int r = 0; r < filtered_->rowCount(); ++r)
            if (filtered_->index(r, 0).data().toInt() == startId_) {
                grid_->setCurrentIndex(filtered_->index(r, 0));
                break;
            }
    }
    grid_->setFocus(Qt::OtherFocusReason);
}

void TFUstKonList::OpenTable() {
    // The list is emptied first, so a failure leaves only the rows read before it.
    rows_->removeRows(0, rows_->rowCount());
    try {
        if (!adapter_)
            throw std::runtime_error("Brak połączenia z bazą danych");
        TQuery& query = adapter_->Query;
        // The table name comes from the fixed list above, never from input.
        query.SetSql(std::string("select ID, LOGO, NAZWA, CD_NAZWA from ") +
                     kTables[CurrentDictionary()]);
        query.Open();
        while (!query.Eof()) {
            QList<QStandardItem*> items;
            for (const char* field : kFields) {
                auto* item =
                    new QStandardItem(QString::fromStdString(query.AsString(field)).trimmed());
                item->setEditable(false);
                items << item;
            }
            rows_->appendRow(items);
            query.Next();
        }
        query.Close();
    } catch (const std::exception& e) {
        // On any error the query is closed if there is an adapter, and the message is shown; the
        // filter is still applied below.
        if (adapter_)
            adapter_->Query.Close();
        ShowError(e.what());
    }
    ApplyFilter();
}

QString TFUstKonList::CurrentField() const {
    // Proxy columns keep the source order, so column_ indexes kFields directly.
    return QString::fromLatin1(kFields[column_]);
}

void TFUstKonList::ApplyFilter() {
    // Setting the filter and the current index can fire currentChanged, which rewrites column_.
    // The saved value is put back so the filter keeps its column.
    const int column = column_;
    filtered_->SetFilter(filter_);
    filterLabel_->setText(filter_.Label());
    // With no rows left after filtering, no cell is made current.
    if (filtered_->rowCount() > 0)
        grid_->setCurrentIndex(filtered_->index(0, column));
    column_ = column;
}

void TFUstKonList::Choose() {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;  // nothing to choose in an empty list
    // The ID comes from column 0 of the same proxy row; text that is not a number gives 0.
    chosenId_ = filtered_->index(current.row(), 0).data().toInt();
    accept();
}

bool TFUstKonList::HandleKey(QWidget* focus, QKeyEvent& key) {
    // The keypad flag is masked so that keypad keys count as having no modifier in the checks
    // below.
    const auto mods = key.modifiers() & ~Qt::KeypadModifier;
    if (IsEnterKey(key)) {
        Choose();
        return true;
    }
    if (mods == Qt::NoModifier && key.key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (mods == Qt::NoModifier && key.key() == Qt::Key_F3) {
        // F3 flips between the two dictionaries and reloads; the filter state is kept.
        SetDictionary(CurrentDictionary() == Customers ? Suppliers : Customers);
        OpenTable();
        return true;
    }
    // Only keys typed into the grid reach the filter; elsewhere the focused widget handles them.
    if (focus != grid_)
        return false;
    switch (key.key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return false;
        default:
            break;
    }
    // Ctrl and Alt combinations are left to the grid, as are Ignored characters below.
    if (mods & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QChar ch = KeyToChar(key);
    if (ch.isNull())
        return false;
    if (filter_.Key(ch, CurrentField()) == ContractorFilter::Outcome::Ignored)
        return false;
    ApplyFilter();
    return true;
}

}  // namespace zz
