/*
 * Builds the settings page that lists VEX_MOD module rows and lets the user add, edit and delete
 * them. On first Shown it creates a silent adapter from the configured login, connects it, and
 * opens the list through a ModuleStore with its own attachment, filling the grid's model from
 * List. Add, Edit and Delete run the module editor on the shared adapter, write through the store,
 * then refresh the model. UpdateActions re-evaluates the actions after every change of visibility,
 * rows or current cell.
 */
#include "gui/settings/ModuleListPage.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <iterator>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/MessageBoxes.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "db/FbConnection.h"
#include "gui/settings/ModuleEditor.h"
#include "gui/settings/ModuleGrid.h"
#include "gui/settings/ModuleStore.h"
#include "gui/settings/Pictures.h"

namespace zz {

TFUst2::TFUst2(QWidget* parent) : SettingsPage(parent) {
    setObjectName("TFUst2");
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(32, 32));
    const struct {
        QAction** action;
        const char* name;
        const char* hint;
        QIcon icon;
        Qt::Key key;
        void (TFUst2::*slot)();
    } kActions[] = {
        {&actAdd_, "actAdd", "Dodaj moduł (Insert)", AddIcon(), Qt::Key_Insert, &TFUst2::Add},
        {&actEdit_, "actEdit", "Edytuj moduł (Backspace)", EditIcon(), Qt::Key_Backspace,
         &TFUst2::Edit},
        {&actDel_, "actDel", "Usuń moduł (Delete)", DeleteIcon(), Qt::Key_Delete, &TFUst2::Delete},
    };
    for (const auto& a : kActions) {
        *a.action = new QAction(a.icon, QString::fromUtf8(a.hint), this);
        (*a.action)->setObjectName(a.name);
        (*a.action)->setShortcut(QKeySequence(a.key));
        (*a.action)->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Each action is also added to the page itself with a widget-with-children context, so its
        // key works only while the focus is inside the page.
        addAction(*a.action);
        toolBar_->addAction(*a.action);
        connect(*a.action, &QAction::triggered, this, a.slot);
    }

    model_ = new ModuleGridModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName("dgModuly");
    grid_->setModel(model_);
    grid_->setItemDelegate(new ModuleGridDelegate(grid_));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // These are widths for the first six columns; the seventh column stretches to fill the
    // remaining space.
    const int widths[] = {55, 45, 85, 170, 125, 110};
    for (int c = 0; c < int(std::size(widths)); ++c)
        grid_->setColumnWidth(c, widths[c]);
    connect(grid_, &QTableView::doubleClicked, this, &TFUst2::Edit);
    // Resets, removals and changes of the current cell all alter whether a row is current, so each
    // one re-evaluates the actions.
    connect(model_, &QAbstractItemModel::modelReset, this, &TFUst2::UpdateActions);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TFUst2::UpdateActions);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFUst2::UpdateActions);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar_);
    layout->addWidget(grid_);
    setFocusProxy(grid_);
    UpdateActions();
}

TFUst2::~TFUst2() {
    // The list's transaction lives on the adapter's attachment: end it first.
    store_.reset();
    adapter_.reset();
}

void TFUst2::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    UpdateActions();
}

void TFUst2::hideEvent(QHideEvent* event) {
    SettingsPage::hideEvent(event);
    UpdateActions();
}

void TFUst2::Shown() {
    setFocus(Qt::OtherFocusReason);
    // The adapter is created once, on first display, and kept for the page's life. Login and
    // password are trimmed and kept because the store opens its own attachment with them.
    if (!adapter_) {
        const ConfigValues values = AppConfig().Values();
        adapter_ = std::make_unique<TDbAdapter>(ConfiguredDatabase());
        adapter_->Silent = true;
        user_ = Trim(values.login);
        password_ = Trim(values.pass);
    }
    if (!adapter_->IsConnected()) {
        // A disconnected adapter makes any open store stale, so the store is dropped before
        // reconnecting and reopening the list.
        store_.reset();
        adapter_->Connect();
        OpenList();
    }
    UpdateActions();
}

void TFUst2::OpenList() {
    try {
        // The adapter has probed the server and reported a failure already;
        // no second attempt that could wait for the client's long time-out.
        if (!adapter_->IsConnected())
            throw Error("Brak połączenia z bazą danych");
        if (!store_)
            store_ = std::make_unique<ModuleStore>(adapter_->Connection().DatabaseName(), user_,
                                                   password_);
        model_->SetRows(store_->List());
        if (model_->rowCount() > 0)
            SetCurrent(0);
    } catch (const std::exception& e) {
        // On any failure the store is dropped and the grid emptied, which leaves Edit and Delete
        // disabled.
        store_.reset();
        model_->SetRows({});
        ShowError(e.what());
    }
}

void TFUst2::Reload() {
    // Expects an open store. Callers reach this only right after a store call has succeeded.
    model_->SetRows(store_->List());
}

int TFUst2::CurrentIndex() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFUst2::SetCurrent(int index) {
    if (index < 0 || index >= model_->rowCount())
        return;
    // Keeps the current column when moving between rows. With no current cell the column is -1 and
    // falls back to 0.
    const int column = std::max(0, grid_->currentIndex().column());
    grid_->setCurrentIndex(model_->index(index, column));
}

void TFUst2::UpdateActions() {
    const bool shown = isVisible();
    // Edit and Delete need a visible page, an open store and a current row; Add needs only
    // visibility.
    const bool hasRow = shown && store_ && CurrentIndex() >= 0;
    actAdd_->setEnabled(shown);
    actEdit_->setEnabled(hasRow);
    actDel_->setEnabled(hasRow);
}

void TFUst2::Add() {
    if (!actAdd_->isEnabled())
        return;
    const int current = CurrentIndex();
    // The id of the current row is remembered rather than its position, because Reload may reorder
    // rows. After the dialog closes, the same module is made current again. If that module is gone
    // or no row was current, IndexOf gives -1 and the selection is left alone.
    const int rememberedId = current >= 0 ? model_->Rows()[current].MODID : -1;
    TFUstMod editor(adapter_.get(), this);
    editor.SetForm(NewModuleForm());
    if (editor.exec() == QDialog::Accepted) {
        try {
            if (!store_)
                throw Error("Brak połączenia z bazą danych");
            TModuleRow row = editor.Row();
            row.MODID = 0;
            store_->Insert(row);
            Reload();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    }
    SetCurrent(model_->IndexOf(rememberedId));
    UpdateActions();
}

void TFUst2::Edit() {
    const int current = CurrentIndex();
    if (!actEdit_->isEnabled() || current < 0)
        return;
    // This is a copy because Reload resets the model's vector, which would leave a reference
    // dangling.
    const TModuleRow original = model_->Rows()[current];
    TFUstMod editor(adapter_.get(), this);
    try {
        editor.FillFromRow(original);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    if (editor.exec() != QDialog::Accepted)
        return;
    try {
        TModuleRow row = editor.Row();
        // The id comes from the row being edited, so the update targets that row whatever the
        // editor's row holds.
        row.MODID = original.MODID;
        store_->Update(row);
        // Only the edited row is re-read; if it is no longer found, the whole list is reloaded.
        if (auto fresh = store_->Refresh(row.MODID))
            model_->ReplaceRow(current, *fresh);
        else
            Reload();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TFUst2::Delete() {
    const int current = CurrentIndex();
    if (!actDel_->isEnabled() || current < 0)
        return;
    if (!AskYesNo("Czy chcesz usunąć ten rekord?"))
        return;
    try {
        // The row leaves the model only after the database delete succeeds, so a failure leaves
        // the grid unchanged.
        store_->Delete(model_->Rows()[current].MODID);
        model_->RemoveRow(current);
        // The next row takes the deleted row's place, or the new last row does. Deleting row 2 of
        // 3 leaves 2 rows and selects row 1. Deleting the only row gives -1, which SetCurrent
        // ignores.
        SetCurrent(std::min(current, model_->rowCount() - 1));
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    UpdateActions();
}

}  // namespace zz
