#pragma once
// A page of the settings dialog; Shown runs each time the page is shown.
#include <QWidget>

namespace zz {

class SettingsPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    virtual void Shown() { setFocus(Qt::OtherFocusReason); }
};

}  // namespace zz
