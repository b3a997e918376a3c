/*
 * The "Inne" page, which shows five check boxes bound by index to the rows of kFlags. Shown reads
 * each parameter into its box and sets loaded_ only when every read succeeds. WriteFlags writes
 * the boxes back as "T" or "N".
 */
#include "gui/settings/FlagsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>

#include "base/Encoding.h"
#include "base/MessageBoxes.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"

namespace zz {
namespace {

// Row i names box i. The loops index this table by the position in boxes_, so it must keep exactly
// as many rows as boxes_ has entries.
const struct {
    const char* caption;
    const char* parameter;
} kFlags[] = {
    {"Flaga ZAVUZADA - Informuje Vantor o obecności ZavuzaDa", "ZAVUZADA"},
    {"Nie modyfikuj stopki dokumentów", "VEX_NOFTR"},
    {"Automatycznie dopisuj zadania z dokumentami rozchodu", "VEX_AT_OEW"},
    {"Automatycznie dopisuj zadania z dokumentami zamówień do dostawców", "VEX_AT_DZA"},
    {"Automatycznie dopisuj zadania z dokumentami ofert handlowych", "VEX_AT_OFE"},
};

}  // namespace

TFUst4::TFUst4(QWidget* parent) : SettingsPage(parent) {
    setObjectName("TFUst4");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(QString::fromUtf8(kFlags[i].caption), this);
        boxes_[i]->setObjectName(QString::fromUtf8(kFlags[i].parameter));
        layout->addWidget(boxes_[i]);
    }
    layout->addStretch();
    setFocusProxy(boxes_[0]);
}

void TFUst4::Shown() {
    setFocus(Qt::OtherFocusReason);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            boxes_[i]->setChecked(Trim(GetCfgValue(kFlags[i].parameter)) == "T");
        loaded_ = true;
    } catch (const std::exception& e) {
        // Boxes that could not be read must not be written back later.
        loaded_ = false;
        QApplication::restoreOverrideCursor();
        ShowError(e.what());
        return;
    }
    QApplication::restoreOverrideCursor();
}

// All five parameters are written without looking at loaded_; checking Loaded first is left to the
// caller.
void TFUst4::WriteFlags() const {
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        SetCfgValue(kFlags[i].parameter, boxes_[i]->isChecked() ? "T" : "N");
}

}  // namespace zz
