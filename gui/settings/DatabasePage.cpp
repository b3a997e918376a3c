/*
 * The "Baza danych" settings page, which edits the database connection values. Load copies a
 * ConfigValues into four line edits and a check box, and Store copies them back. An event filter
 * on the address and location fields checks or tidies each one when the operator leaves it. The
 * test button builds a ConnectionTestInput from the current field texts, not from the stored
 * values, so it can be used before anything is saved.
 */
#include "gui/settings/DatabasePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Error.h"
#include "base/MessageBoxes.h"
#include "gui/settings/ConnectionTest.h"

namespace zz {
namespace {

// A key that was never found in config.ini reads as "ERR"; show it as nothing.
QString ShownValue(const std::string& value) {
    return value == "ERR" ? QString() : QString::fromStdString(value);
}

}  // namespace

// QString::replace scans from left to right over pairs that do not overlap. For example "a////b"
// becomes "a//b", because its two pairs each shrink to one slash; the input is copied first so it
// can stay const.
QString CollapseDoubleSlashes(const QString& text) {
    QString result = text;
    return result.replace(QStringLiteral("//"), QStringLiteral("/"));
}

// Each widget gets an object name so it can be found by name. The event filters on the address and
// location fields route their focus-out events to this page's eventFilter, and the focus proxy
// makes focusing the page land in the address field.
TFUst1::TFUst1(QWidget* parent) : SettingsPage(parent) {
    setObjectName("TFUst1");
    address_ = new QLineEdit(this);
    address_->setObjectName("edAdres");
    location_ = new QLineEdit(this);
    location_->setObjectName("edLokalizacja");
    user_ = new QLineEdit(this);
    user_->setObjectName("edUzytkownik");
    password_ = new QLineEdit(this);
    password_->setObjectName("edHaslo");
    password_->setEchoMode(QLineEdit::Password);
    balloon_ = new QCheckBox(QStringLiteral("Raportowanie błędów w ikonce tray."), this);
    balloon_->setObjectName("chBalloon");
    test_ = new QPushButton(QStringLiteral("Testuj połączenie"), this);
    test_->setObjectName("btnTest");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Adres serwera:"), address_);
    form->addRow(QStringLiteral("Lokalizacja bazy:"), location_);
    form->addRow(QStringLiteral("Użytkownik:"), user_);
    form->addRow(QStringLiteral("Hasło:"), password_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(balloon_);
    layout->addWidget(test_, 0, Qt::AlignLeft);
    layout->addStretch();

    address_->installEventFilter(this);
    location_->installEventFilter(this);
    connect(test_, &QPushButton::clicked, this, &TFUst1::TestConnection);
    setFocusProxy(address_);
}

// Any value that reads as the "ERR" marker shows as empty, so a later Store writes an empty string
// instead of the marker.
void TFUst1::Load(const ConfigValues& values) {
    address_->setText(ShownValue(values.databaseip));
    location_->setText(ShownValue(values.databaseloc));
    user_->setText(ShownValue(values.login));
    password_->setText(ShownValue(values.pass));
    balloon_->setChecked(values.BalloonTip);
}

// The texts are stored exactly as typed, converted to UTF-8, without trimming or checks; the
// address check runs only on focus-out.
void TFUst1::Store(ConfigValues& values) const {
    values.databaseip = address_->text().toStdString();
    values.databaseloc = location_->text().toStdString();
    values.login = user_->text().toStdString();
    values.pass = password_->text().toStdString();
    values.BalloonTip = balloon_->isChecked();
}

bool TFUst1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control counts as leaving the field; the
        // focus passing to a box or another window does not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == address_)
                AddressLeft();
            else if (watched == location_)
                LocationLeft();
        }
    }
    // The event is always passed on to the base class, so the line edit still handles its own
    // focus-out after the check.
    return SettingsPage::eventFilter(watched, event);
}

// An address that contains a backslash or a colon is rejected. For example "srv:3050" is cleared,
// the field beeps and the focus is taken back into it. The cleared field is empty, so the next
// time the operator leaves it the check passes.
void TFUst1::AddressLeft() {
    const QString text = address_->text();
    if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char(':')))
        return;
    ShowError("Błędny adres!");
    address_->clear();
    QApplication::beep();
    address_->setFocus(Qt::OtherFocusReason);
    address_->selectAll();
}

// The text is set again only when collapsing changed it. This keeps the cursor and undo history of
// an unchanged field, and avoids an extra textChanged signal.
void TFUst1::LocationLeft() {
    const QString collapsed = CollapseDoubleSlashes(location_->text());
    if (collapsed != location_->text())
        location_->setText(collapsed);
}

// Missing fields are reported first and no connection is tried. Any exception from the test is
// caught into failure, so the wait cursor is always restored before a message box appears. The
// time is shown with two decimals, so 0.4567 seconds shows as "0.46s".
void TFUst1::TestConnection() {
    const ConnectionTestInput input{address_->text().toStdString(), location_->text().toStdString(),
                                    user_->text().toStdString(), password_->text().toStdString()};
    const std::string missing = MissingConnectionData(input);
    if (!missing.empty()) {
        ShowError(missing, "Uzupełnij dane");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string failure;
    double seconds = 0;
    try {
        seconds = TestDatabaseConnection(input);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    QApplication::restoreOverrideCursor();
    if (!failure.empty()) {
        ShowError("Połączenie nieudane!\r" + failure);
        return;
    }
    ShowInformation("Połączenie udane!\rOdpowiedź w ciągu " +
                    QString::number(seconds, 'f', 2).toStdString() + "s.");
}

}  // namespace zz
