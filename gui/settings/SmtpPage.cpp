/*
 * Builds the "SMTP" page as a form of seven fields. Load copies the global mail account from
 * ConfigValues into the widgets. Store trims each field back into the values and parses the port.
 * The server field is the page's focus proxy, so the setFocus in SettingsPage::Shown lands there.
 */
#include "gui/settings/SmtpPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/Encoding.h"
#include "base/Error.h"
#include "gui/settings/TlsCombo.h"

namespace zz {
namespace {

// Trims through std::string with the shared Trim, so stored text loses leading and trailing
// blanks.
QString TrimmedText(const QLineEdit* edit) {
    return QString::fromStdString(Trim(edit->text().toStdString()));
}

}  // namespace

// For maxDigits 5 the pattern is "[0-9]{0,5}". It accepts an empty field, so a caller that needs a
// number must still check. The validator is parented to the edit and is destroyed with it.
QLineEdit* NewDigitsField(QWidget* parent, int maxDigits) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxDigits);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), edit));
    return edit;
}

TFUst3::TFUst3(QWidget* parent) : SettingsPage(parent) {
    setObjectName("TFUst3");
    server_ = new QLineEdit(this);
    server_->setObjectName("edSmtpSerwer");
    port_ = NewDigitsField(this, 5);
    port_->setObjectName("edSmtpPort");
    from_ = new QLineEdit(this);
    from_->setObjectName("edSmtpNadawca");
    login_ = new QLineEdit(this);
    login_->setObjectName("edSmtpLogin");
    password_ = new QLineEdit(this);
    password_->setObjectName("edSmtpPass");
    password_->setEchoMode(QLineEdit::Password);
    tls_ = NewTlsCombo(this, "cbSmtpTls");
    cafile_ = new QLineEdit(this);
    cafile_->setObjectName("edCaFile");
    cafile_->setToolTip(
        QStringLiteral("Plik PEM z zaufanymi urzędami certyfikacji, dodawanymi do systemowych"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Serwer:"), server_);
    form->addRow(QStringLiteral("Port:"), port_);
    form->addRow(QStringLiteral("E-Mail nadawcy:"), from_);
    form->addRow(QStringLiteral("Login:"), login_);
    form->addRow(QStringLiteral("Pass:"), password_);
    form->addRow(QStringLiteral("Szyfrowanie:"), tls_);
    form->addRow(QStringLiteral("Zaufane certyfikaty (cafile):"), cafile_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addStretch();
    // Focus given to the page is passed on to the server field.
    setFocusProxy(server_);
}

void TFUst3::Load(const ConfigValues& values) {
    server_->setText(QString::fromStdString(values.smtpsrv));
    port_->setText(QString::number(values.smtpport));
    from_->setText(QString::fromStdString(values.smtpfrom));
    login_->setText(QString::fromStdString(values.smtplogin));
    password_->setText(QString::fromStdString(values.smtppass));
    // The numeric level is turned into its stored name for the combo, which matches items by that
    // name.
    SetTlsComboName(tls_, TlsLevelName(values.smtptls));
    cafile_->setText(QString::fromStdString(values.cafile));
}

void TFUst3::Store(ConfigValues& values) const {
    values.smtpsrv = TrimmedText(server_).toStdString();
    const QString portText = TrimmedText(port_);
    bool ok = false;
    // Empty text also fails toInt. For example, "" throws "'' nie jest poprawną liczbą całkowitą",
    // which Apply catches and shows.
    const int port = portText.toInt(&ok);
    if (!ok)
        throw Error("'" + portText.toStdString() + "' nie jest poprawną liczbą całkowitą");
    values.smtpport = port;
    values.smtpfrom = TrimmedText(from_).toStdString();
    values.smtplogin = TrimmedText(login_).toStdString();
    // The password is trimmed like the other fields.
    values.smtppass = TrimmedText(password_).toStdString();
    // The combo yields the level's name, and StoredTlsLevel turns it back into the value kept in
    // ConfigValues.
    values.smtptls = StoredTlsLevel(TlsComboName(tls_));
    values.cafile = TrimmedText(cafile_).toStdString();
}

}  // namespace zz
