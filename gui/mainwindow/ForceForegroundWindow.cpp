/*
 * Restores a minimised window, then raises and activates it unless already active, and reports
 * whether it is active.
 */
#include "gui/mainwindow/ForceForegroundWindow.h"

#include <QWidget>

namespace zz {

bool ForceForegroundWindow(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    if (window->isActiveWindow())
        return true;
    window->raise();
    window->activateWindow();
    return window->isActiveWindow();
}

}  // namespace zz
