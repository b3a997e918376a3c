#pragma once
// TFUstMod, "Konfigurator modułów": adds or edits one routing module.
#include "gui/settings/KeyedDialog.h"
#include "gui/settings/ModuleRow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace zz {

class MaskEdit;
class TDbAdapter;
class TMyComb;

class TFUstMod : public KeyedDialog {
    Q_OBJECT

public:
    // The adapter is borrowed from the module list page for the contractor picker.
    explicit TFUstMod(TDbAdapter* adapter, QWidget* parent = nullptr);

    void SetForm(const TModuleForm& form);
    TModuleForm Form() const;
    // Fills the editor from a stored row; throws zz::Error for an unknown KONMODE.
    void FillFromRow(const TModuleRow& row);
    // The stored form of what the editor holds (call after it was accepted).
    TModuleRow Row() const;

    // "Zatwierdź": the checks in order; the first failing one is shown as a warning.
    bool Validate();
    void Confirm();
    // The contractor field's button: opens the contractor picker.
    void PickContractor();

protected:
    bool HandleKey(QWidget* focus, QKeyEvent& key) override;

private:
    void RebuildPluginList();
    void SendFormChanged();

    TDbAdapter* adapter_;
    TMyComb* kon_;
    QLineEdit* konMode_;
    MaskEdit* mask_;
    TMyComb* plugin_;
    TMyComb* sendForm_;
    QCheckBox* zip_;
    QLineEdit* email_;
    QLineEdit* subject_;
    QPlainTextEdit* message_;
    QStackedWidget* panels_;
    QCheckBox* smtpDedicated_;
    QLineEdit* smtpHost_;
    QLineEdit* smtpPort_;
    QLineEdit* smtpEmail_;
    QLineEdit* smtpUser_;
    QLineEdit* smtpPass_;
    QComboBox* smtpTls_;
    QLineEdit* ftpHost_;
    QLineEdit* ftpPort_;
    QLineEdit* ftpUser_;
    QLineEdit* ftpPass_;
    QComboBox* ftpTls_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace zz
