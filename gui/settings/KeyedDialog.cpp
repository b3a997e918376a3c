/*
 * While the dialog is visible it is an application-wide event filter, so it sees key presses
 * before the widget that receives them. The filter is installed in showEvent and removed in
 * hideEvent or the destructor, and watching_ ensures it is installed once and removed once.
 */
#include "gui/settings/KeyedDialog.h"

#include <QApplication>
#include <QKeyEvent>

namespace zz {

KeyedDialog::KeyedDialog(QWidget* parent) : QDialog(parent) {}

// The dialog can be destroyed while it is still shown, so the application filter is removed here
// as well.
KeyedDialog::~KeyedDialog() {
    if (watching_)
        qApp->removeEventFilter(this);
}

// showEvent can run again without a hide in between, and the flag stops the filter from being
// installed twice.
void KeyedDialog::showEvent(QShowEvent* event) {
    if (!watching_) {
        qApp->installEventFilter(this);
        watching_ = true;
    }
    QDialog::showEvent(event);
}

void KeyedDialog::hideEvent(QHideEvent* event) {
    if (watching_) {
        qApp->removeEventFilter(this);
        watching_ = false;
    }
    QDialog::hideEvent(event);
}

// Only key presses aimed at widgets of this window are offered to HandleKey. The focus it receives
// is null when the focused widget belongs to another window. Returning false lets Qt deliver the
// key as usual.
bool KeyedDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // Only the first receiver: a key the control ignores travels up to its
    // parents and must not be handled a second time.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this) {
        if (widget != focus)
            return false;
    } else if (widget != this) {
        return false;
    }
    return HandleKey(focus && focus->window() == this ? focus : nullptr,
                     *static_cast<QKeyEvent*>(event));
}

// Key_Enter is the keypad key and Key_Return is the main one. Shift is still allowed.
bool IsEnterKey(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           !(key.modifiers() & (Qt::AltModifier | Qt::ControlModifier));
}

}  // namespace zz
