/*
 * Builds a combo of the four TLS levels. Each entry's visible text is a description and its item
 * data is the name from TlsLevelName. Setting and reading the selection both go through that data,
 * so the description never reaches the configuration.
 */
#include "gui/settings/TlsCombo.h"

#include <QComboBox>

namespace zz {

QComboBox* NewTlsCombo(QWidget* parent, const char* objectName) {
    static const struct {
        TlsLevel level;
        const char* text;
    } kItems[] = {
        {TlsLevel::None, "Bez szyfrowania (none)"},
        {TlsLevel::May, "TLS, gdy serwer go oferuje (may)"},
        {TlsLevel::StartTls, "Wymagany STARTTLS, sprawdzany certyfikat (starttls)"},
        {TlsLevel::Tls, "TLS od początku połączenia, sprawdzany certyfikat (tls)"},
    };
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    for (const auto& item : kItems)
        combo->addItem(QString::fromUtf8(item.text), QString::fromUtf8(TlsLevelName(item.level)));
    return combo;
}

// The stored text is turned into a level and back into its name before the lookup, because item
// data holds only those names; findData returning -1 would leave no entry selected.
void SetTlsComboName(QComboBox* combo, const std::string& stored) {
    const char* name = TlsLevelName(StoredTlsLevel(stored));
    combo->setCurrentIndex(combo->findData(QString::fromUtf8(name)));
}

std::string TlsComboName(const QComboBox* combo) {
    return combo->currentData().toString().toStdString();
}

}  // namespace zz
