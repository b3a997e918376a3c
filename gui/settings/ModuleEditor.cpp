/*
 * The "Konfigurator modułów" dialog, which edits one routing module. SetForm and Form move a
 * TModuleForm into and out of the widgets. FillFromRow and Row add the conversion to and from the
 * stored TModuleRow through FormFromRow and RowFromForm. Confirm accepts only after Validate
 * passes, and HandleKey gives the keyboard navigation used across the dialog. The contractor
 * button opens TFUstKonList with the borrowed adapter and writes the chosen id and kind back.
 */
#include "gui/settings/ModuleEditor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/MessageBoxes.h"
#include "base/WorkDirs.h"
#include "gui/settings/ContractorPicker.h"
#include "gui/settings/MaskEdit.h"
#include "gui/settings/MyComb.h"
#include "gui/settings/SmtpPage.h"

namespace zz {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

// With masked set the field echoes as a password.
QLineEdit* NewEdit(QWidget* parent, const char* name, bool masked = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLineEdit* NewPort(QWidget* parent, const char* name) {
    QLineEdit* edit = NewDigitsField(parent, 5);
    edit->setObjectName(name);
    return edit;
}

}  // namespace

// The plugin list must be filled before SetForm runs, because SetForm picks the plugin by
// searching that list. A fresh dialog shows NewModuleForm().
TFUstMod::TFUstMod(TDbAdapter* adapter, QWidget* parent) : KeyedDialog(parent), adapter_(adapter) {
    setObjectName("TFUstMod");
    setWindowTitle(QStringLiteral("Konfigurator modułów"));
    resize(600, 640);

    kon_ = new TMyComb(this);
    kon_->setObjectName("cbKon");
    kon_->setEditable(true);
    konMode_ = NewEdit(this, "edRodzajKon");
    konMode_->setReadOnly(true);
    mask_ = new MaskEdit(this);
    mask_->setObjectName("edMaska");
    plugin_ = new TMyComb(this);
    plugin_->setObjectName("cbWtyczka");
    sendForm_ = new TMyComb(this);
    sendForm_->setObjectName("cbFormaWysylki");
    // "EMail" gets index 0 and "FTP" gets index 1, the same indices as the SMTP and FTP panels
    // added to panels_ below.
    sendForm_->addItems({QStringLiteral("EMail"), QStringLiteral("FTP")});
    zip_ = new QCheckBox(QStringLiteral("Utwórz archiwum ZIP przed wysyłką"), this);
    zip_->setObjectName("chZip");
    email_ = NewEdit(this, "edEmail");
    subject_ = NewEdit(this, "edTemat");
    message_ = new QPlainTextEdit(this);
    message_->setObjectName("mmTresc");
    message_->setTabChangesFocus(true);
    message_->setLineWrapMode(QPlainTextEdit::NoWrap);  // lines as they are stored
    // The box is sized to six text lines plus 10 pixels for the frame.
    message_->setFixedHeight(message_->fontMetrics().lineSpacing() * 6 + 10);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Kon:"), kon_);
    form->addRow(QStringLiteral("Rodzaj kontrahenta:"), konMode_);
    form->addRow(QStringLiteral("Maska dokumentów:"), mask_);
    form->addRow(QStringLiteral("Wtyczka:"), plugin_);
    form->addRow(QStringLiteral("Forma wysyłki:"), sendForm_);
    form->addRow(QString(), zip_);
    form->addRow(QStringLiteral("E-Mail:"), email_);
    form->addRow(QStringLiteral("E-Mail temat:"), subject_);
    form->addRow(QStringLiteral("Treść wiadomości:"), message_);

    // The SMTP and the FTP panel share one place; the send form picks one.
    panels_ = new QStackedWidget(this);
    auto* smtpPanel = new QWidget(panels_);
    smtpPanel->setObjectName("pnSmtp");
    smtpDedicated_ = new QCheckBox(
        QStringLiteral("Używaj dedykowanego serwera SMTP, zamiast gloablnego"), smtpPanel);
    smtpDedicated_->setObjectName("chSmtpDedykowany");
    smtpHost_ = NewEdit(smtpPanel, "edSmtpHost");
    smtpPort_ = NewPort(smtpPanel, "edSmtpPort");
    smtpEmail_ = NewEdit(smtpPanel, "edSmtpEmail");
    smtpUser_ = NewEdit(smtpPanel, "edSmtpUser");
    smtpPass_ = NewEdit(smtpPanel, "edSmtpPass", true);
    auto* smtpForm = new QFormLayout(smtpPanel);
    smtpForm->setContentsMargins(0, 0, 0, 0);
    smtpForm->addRow(smtpDedicated_);
    smtpForm->addRow(QStringLiteral("Serwer:"), smtpHost_);
    smtpForm->addRow(QStringLiteral("Port:"), smtpPort_);
    smtpForm->addRow(QStringLiteral("E-Mail nadawcy:"), smtpEmail_);
    smtpForm->addRow(QStringLiteral("Login:"), smtpUser_);
    smtpForm->addRow(QStringLiteral("Pass:"), smtpPass_);
    auto* ftpPanel = new QWidget(panels_);
    ftpPanel->setObjectName("pnFtp");
    ftpHost_ = NewEdit(ftpPanel, "edFtpHost");
    ftpPort_ = NewPort(ftpPanel, "edFtpPort");
    ftpUser_ = NewEdit(ftpPanel, "edFtpUser");
    ftpPass_ = NewEdit(ftpPanel, "edFtpPass", true);
    auto* ftpForm = new QFormLayout(ftpPanel);
    ftpForm->setContentsMargins(0, 0, 0, 0);
    ftpForm->addRow(QStringLiteral("FTP Host:"), ftpHost_);
    ftpForm->addRow(QStringLiteral("FTP Port:"), ftpPort_);
    ftpForm->addRow(QStringLiteral("FTP Użytkownik:"), ftpUser_);
    ftpForm->addRow(QStringLiteral("FTP Hasło:"), ftpPass_);
    panels_->addWidget(smtpPanel);
    panels_->addWidget(ftpPanel);

    ok_ = new QPushButton(QStringLiteral("Zatwierdź"), this);
    ok_->setObjectName("btnZatwierdz");
    cancel_ = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel_->setObjectName("btnAnuluj");
    // No button becomes the default, so Enter is not taken by a button; HandleKey decides what
    // Enter does.
    for (QPushButton* b : {ok_, cancel_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(panels_);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &TFUstMod::Confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(kon_, &TMyComb::OnButtonClick, this, &TFUstMod::PickContractor);
    connect(sendForm_, &QComboBox::currentIndexChanged, this, &TFUstMod::SendFormChanged);

    RebuildPluginList();
    SetForm(NewModuleForm());
}

// Index 0 is always the kNoPlugin entry, which Validate rejects. The file names follow it in the
// order of the three masks and of ListFiles within each mask.
void TFUstMod::RebuildPluginList() {
    plugin_->clear();
    plugin_->addItem(QString::fromUtf8(kNoPlugin));
    // Native libraries (Windows-built names first), then scripts.
    for (const char* mask : {"*.dll", "*.so", "*.php"})
        for (const std::string& name : ListFiles(GetPluginsDir(), mask))
            plugin_->addItem(Q(name));
    plugin_->setCurrentIndex(0);
}

void TFUstMod::SendFormChanged() {
    panels_->setCurrentIndex(sendForm_->currentText() == QStringLiteral("FTP") ? 1 : 0);
}

// The plugin is matched by name without regard to case, starting at index 1. An unknown name falls
// back to index 0, so Validate will then ask for a plugin. Any send form other than "FTP" selects
// EMail. SendFormChanged is called directly because setCurrentIndex sends no signal when the index
// does not change.
void TFUstMod::SetForm(const TModuleForm& f) {
    kon_->setEditText(Q(f.Kon));
    konMode_->setText(Q(f.KonMode));
    mask_->setText(Q(f.Mask));
    int plugin = 0;
    for (int i = 1; i < plugin_->count(); ++i)
        if (plugin_->itemText(i).compare(Q(f.Plugin), Qt::CaseInsensitive) == 0) {
            plugin = i;
            break;
        }
    plugin_->setCurrentIndex(plugin);
    sendForm_->setCurrentIndex(f.SendForm == "FTP" ? 1 : 0);
    SendFormChanged();
    zip_->setChecked(f.Zip);
    email_->setText(Q(f.Email));
    subject_->setText(Q(f.Subject));
    message_->setPlainText(Q(f.Message));
    smtpDedicated_->setChecked(f.SmtpDedicated);
    smtpHost_->setText(Q(f.SmtpHost));
    smtpPort_->setText(Q(f.SmtpPort));
    smtpEmail_->setText(Q(f.SmtpEmail));
    smtpUser_->setText(Q(f.SmtpUser));
    smtpPass_->setText(Q(f.SmtpPass));
    ftpHost_->setText(Q(f.FtpHost));
    ftpPort_->setText(Q(f.FtpPort));
    ftpUser_->setText(Q(f.FtpUser));
    ftpPass_->setText(Q(f.FtpPass));
}

// kon_ is editable, so currentText gives what was typed even when it is not one of the list items.
TModuleForm TFUstMod::Form() const {
    TModuleForm f;
    f.Kon = S(kon_->currentText());
    f.KonMode = S(konMode_->text());
    f.Mask = S(mask_->text());
    f.Plugin = S(plugin_->currentText());
    f.SendForm = S(sendForm_->currentText());
    f.Zip = zip_->isChecked();
    f.Email = S(email_->text());
    f.Subject = S(subject_->text());
    f.Message = S(message_->toPlainText());
    f.SmtpDedicated = smtpDedicated_->isChecked();
    f.SmtpHost = S(smtpHost_->text());
    f.SmtpPort = S(smtpPort_->text());
    f.SmtpEmail = S(smtpEmail_->text());
    f.SmtpUser = S(smtpUser_->text());
    f.SmtpPass = S(smtpPass_->text());
    f.FtpHost = S(ftpHost_->text());
    f.FtpPort = S(ftpPort_->text());
    f.FtpUser = S(ftpUser_->text());
    f.FtpPass = S(ftpPass_->text());
    return f;
}

// The row is converted first, so an unknown KONMODE throws before any widget changes. The plugin
// list is then read from disk again before the form is shown.
void TFUstMod::FillFromRow(const TModuleRow& row) {
    const TModuleForm form = FormFromRow(row);  // throws before anything is shown
    RebuildPluginList();
    SetForm(form);
}

TModuleRow TFUstMod::Row() const {
    return RowFromForm(Form());
}

// The checks run in table order, and a field holding only whitespace counts as empty. Only when
// all three pass is the row conversion tried, to catch a contractor or port that is not a whole
// number. Its result is discarded.
bool TFUstMod::Validate() {
    const struct {
        bool failed;
        const char* message;
    } kChecks[] = {
        {kon_->currentText().trimmed().isEmpty(), "Proszę wpisać numer kontrahenta"},
        {mask_->text().trimmed().isEmpty(), "Proszę wpisać maskę dla dokumentów"},
        {plugin_->currentText() == QString::fromUtf8(kNoPlugin),
         "Proszę wybrać wtyczkę do obsługi zadania"},
    };
    for (const auto& check : kChecks)
        if (check.failed) {
            ShowWarning(check.message);
            return false;
        }
    try {
        (void)Row();  // a contractor or port that is not a whole number
    } catch (const std::exception& e) {
        ShowWarning(e.what());
        return false;
    }
    return true;
}

void TFUstMod::Confirm() {
    if (Validate())
        accept();
}

// With an empty contractor field the picker opens with its own defaults. With text present the
// dictionary comes from konMode_ even if the text is not a number; for example "12a" sets no start
// id. A kind that is neither constant shows an error and the picker does not open.
void TFUstMod::PickContractor() {
    TFUstKonList picker(adapter_, this);
    const QString text = kon_->currentText().trimmed();
    if (!text.isEmpty()) {
        bool numeric = false;
        const int id = text.toInt(&numeric);
        if (numeric)
            picker.SetStartId(id);
        const QString kind = konMode_->text();
        if (kind == QString::fromUtf8(kKindCustomer))
            picker.SetDictionary(TFUstKonList::Customers);
        else if (kind == QString::fromUtf8(kKindSupplier))
            picker.SetDictionary(TFUstKonList::Suppliers);
        else {
            ShowError("Błąd translacji rodzaju kontrahenta");
            return;
        }
    }
    if (picker.exec() != QDialog::Accepted)
        return;
    // On acceptance the id and the matching kind label replace both fields.
    kon_->setEditText(QString::number(picker.ChosenId()));
    konMode_->setText(QString::fromUtf8(
        picker.CurrentDictionary() == TFUstKonList::Customers ? kKindCustomer : kKindSupplier));
}

// Enter clicks a focused button, breaks the line in the message text, and otherwise moves the
// focus forward. The other keys act only when no modifier is held: Escape cancels, Up and Down
// move the focus, Insert opens a combo box's list and PageDown jumps to the confirm button.
bool TFUstMod::HandleKey(QWidget* focus, QKeyEvent& key) {
    // KeypadModifier is removed so that keypad arrows and the keypad Enter count as keys with no
    // modifier.
    const auto mods = key.modifiers() & ~Qt::KeypadModifier;
    if (IsEnterKey(key)) {
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
            button->click();
            return true;
        }
        if (focus == message_)
            return false;  // Enter breaks the line in the message text
        MoveFocus(true);
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    switch (key.key()) {
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            MoveFocus(key.key() == Qt::Key_Down);
            return true;
        case Qt::Key_Insert:
            // An editable combo box may hand the focus to its line edit.
            if (auto* combo =
                    qobject_cast<QComboBox*>(focus)
                        ? qobject_cast<QComboBox*>(focus)
                        : qobject_cast<QComboBox*>(focus ? focus->parentWidget() : nullptr)) {
                combo->showPopup();
                return true;
            }
            return false;
        // The focus moves to the confirm button without clicking it.
        case Qt::Key_PageDown:
            ok_->setFocus(Qt::OtherFocusReason);
            return true;
        default:
            return false;
    }
}

}  // namespace zz
