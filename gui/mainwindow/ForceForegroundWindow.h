#pragma once
class QWidget;

namespace zz {

// Restores a minimised window, raises it and asks for the input focus;
// returns whether it is the active window now (the window manager may
// grant the focus a moment later).
bool ForceForegroundWindow(QWidget* window);

}  // namespace zz
