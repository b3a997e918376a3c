#pragma once
// A drop-down list of the four TLS levels, shown with a Polish description
// and holding the stored name ("none", "may", "starttls", "tls").
#include <string>

#include "config/TlsLevel.h"

class QComboBox;
class QWidget;

namespace zz {

QComboBox* NewTlsCombo(QWidget* parent, const char* objectName);
// Selects the level of a stored name; an unknown name selects "starttls".
void SetTlsComboName(QComboBox* combo, const std::string& stored);
// The stored name of the selected level.
std::string TlsComboName(const QComboBox* combo);

}  // namespace zz
