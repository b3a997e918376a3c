#pragma once
// TFUst3, the page "SMTP": the global mail account of config.ini.
#include "config/Config.h"
#include "gui/settings/SettingsPage.h"

class QComboBox;
class QLineEdit;

namespace zz {

class TFUst3 : public SettingsPage {
    Q_OBJECT

public:
    explicit TFUst3(QWidget* parent = nullptr);

    void Load(const ConfigValues& values);
    // Copies the server first; a port that is not a number then throws
    // zz::Error and leaves the rest of values alone.
    void Store(ConfigValues& values) const;

private:
    QLineEdit* server_;
    QLineEdit* port_;
    QLineEdit* from_;
    QLineEdit* login_;
    QLineEdit* password_;
    QComboBox* tls_;
    QLineEdit* cafile_;
};

// A field that takes at most maxDigits digits.
QLineEdit* NewDigitsField(QWidget* parent, int maxDigits);

}  // namespace zz
