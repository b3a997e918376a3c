#pragma once
// TFUst1, the page "Baza danych": connection values of config.ini.
#include "config/Config.h"
#include "gui/settings/SettingsPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zz {

class TFUst1 : public SettingsPage {
    Q_OBJECT

public:
    explicit TFUst1(QWidget* parent = nullptr);

    void Load(const ConfigValues& values);
    void Store(ConfigValues& values) const;

    // "Testuj połączenie": boxes tell the outcome.
    void TestConnection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddressLeft();
    void LocationLeft();

    QLineEdit* address_;
    QLineEdit* location_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* balloon_;
    QPushButton* test_;
};

// "//" becomes "/" in one pass from left to right ("///" gives "//").
QString CollapseDoubleSlashes(const QString& text);

}  // namespace zz
