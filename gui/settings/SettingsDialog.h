#pragma once
// TFUstawienia, the modal settings dialog "Ustawienia" with its four pages.
#include "gui/settings/KeyedDialog.h"

class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace zz {

class TConfig;
class TFUst1;
class TFUst2;
class TFUst3;
class TFUst4;

// Opens the settings dialog modally over parent (the main window's
// "&Konfiguracja") and destroys it after it closed; returns its result code.
int ShowSettingsDialog(QWidget* parent);

class TFUstawienia : public KeyedDialog {
    Q_OBJECT

public:
    explicit TFUstawienia(QWidget* parent = nullptr);
    // Edits the given configuration object (tests use their own).
    TFUstawienia(TConfig& config, QWidget* parent);
    ~TFUstawienia() override;

    enum Page { pgBaza = 0, pgModuly = 1, pgSmtp = 2, pgInne = 3 };
    void ShowPage(int index);
    int CurrentPage() const;

    // "Zastosuj": writes config.ini and, when "Inne" was loaded, the flags.
    void Apply();
    bool Applied() const { return applied_; }
    // "Zatwierdź": Apply, then close with OK and ask for a restart.
    void Confirm();

    TFUst1* DatabasePage() const { return ust1_; }
    TFUst2* ModulesPage() const { return ust2_; }
    TFUst3* SmtpPage() const { return ust3_; }
    TFUst4* FlagsPage() const { return ust4_; }

protected:
    bool HandleKey(QWidget* focus, QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void ConfirmKey(QWidget* focus);

    TConfig& config_;
    QTreeWidget* list_;
    QStackedWidget* pages_;
    TFUst1* ust1_;
    TFUst2* ust2_;
    TFUst3* ust3_;
    TFUst4* ust4_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
    bool applied_ = false;
    bool activated_ = false;
};

}  // namespace zz
