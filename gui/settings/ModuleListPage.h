#pragma once
// TFUst2, the page "Moduły": the routing modules of VEX_MOD with add, edit
// and delete. The page keeps one silent adapter for its whole life; the
// editor and the contractor picker borrow it.
#include <memory>
#include <string>

#include "gui/settings/SettingsPage.h"

class QAction;
class QTableView;
class QToolBar;

namespace zz {

class ModuleGridModel;
class ModuleStore;
class TDbAdapter;

class TFUst2 : public SettingsPage {
    Q_OBJECT

public:
    explicit TFUst2(QWidget* parent = nullptr);
    ~TFUst2() override;

    // Takes the focus and, unless connected already, connects and opens the list.
    void Shown() override;

    void Add();
    void Edit();
    void Delete();

    QTableView* Grid() const { return grid_; }
    TDbAdapter* Adapter() const { return adapter_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OpenList();
    void Reload();
    int CurrentIndex() const;
    void SetCurrent(int index);
    void UpdateActions();

    std::unique_ptr<TDbAdapter> adapter_;
    std::string user_;  // the adapter's settings, for the list's own transaction
    std::string password_;
    std::unique_ptr<ModuleStore> store_;
    ModuleGridModel* model_;
    QTableView* grid_;
    QToolBar* toolBar_;
    QAction* actAdd_;
    QAction* actEdit_;
    QAction* actDel_;
};

}  // namespace zz
