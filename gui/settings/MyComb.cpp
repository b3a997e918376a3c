#include "gui/settings/MyComb.h"

namespace zz {

TMyComb::TMyComb(QWidget* parent) : QComboBox(parent) {}

void TMyComb::showPopup() {
    if (count() == 0 && !zwykly_) {
        emit OnButtonClick();
        // Still nothing to list: the empty list is not shown at all.
        if (count() == 0)
            return;
    }
    if (count() > 0)
        zwykly_ = true;
    QComboBox::showPopup();
}

}  // namespace zz
