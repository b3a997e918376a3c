#pragma once
// A dialog whose window-wide keys come before the focused control, as the
// shortcuts of an action list do: while the dialog is shown it watches the
// key presses of its own widgets and offers each to HandleKey first.
#include <QDialog>

class QKeyEvent;

namespace zz {

class KeyedDialog : public QDialog {
    Q_OBJECT

public:
    explicit KeyedDialog(QWidget* parent = nullptr);
    ~KeyedDialog() override;

    // Moves the focus along the tab order, as Tab and Shift+Tab would.
    void MoveFocus(bool next) { focusNextPrevChild(next); }

protected:
    // Return true when the key was used; the focused control then never sees it.
    virtual bool HandleKey(QWidget* focus, QKeyEvent& key) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool watching_ = false;
};

// Enter or Return without Alt/Ctrl.
bool IsEnterKey(const QKeyEvent& key);

}  // namespace zz
