#pragma once
// The program's pictures, drawn in code: the tray and window icon and the
// 32 x 32 images of the tool-bar buttons.
#include <QIcon>

namespace zz {

QIcon AppIcon();
QIcon QueueAgainIcon();
QIcon DeleteJobIcon();

}  // namespace zz
