#pragma once
// TFUst4, the page "Inne": five MAT_CFG flags, read on every showing and
// written at Apply only once they have been read.
#include <array>

#include "gui/settings/SettingsPage.h"

class QCheckBox;

namespace zz {

class TFUst4 : public SettingsPage {
    Q_OBJECT

public:
    explicit TFUst4(QWidget* parent = nullptr);

    // Reads the five parameters; a database error is shown to the operator
    // and leaves the page without its loaded mark.
    void Shown() override;
    bool Loaded() const { return loaded_; }
    // Writes the five flags as "T"/"N"; throws on a database error.
    void WriteFlags() const;

private:
    std::array<QCheckBox*, 5> boxes_{};
    bool loaded_ = false;
};

}  // namespace zz
