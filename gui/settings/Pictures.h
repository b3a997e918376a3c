#pragma once
// Pictures of the settings windows, drawn in code.
#include <QIcon>
#include <QPixmap>

namespace zz {

QPixmap SettingsHeaderPicture(int width, int height);
QIcon AddIcon();
QIcon EditIcon();
QIcon DeleteIcon();

}  // namespace zz
