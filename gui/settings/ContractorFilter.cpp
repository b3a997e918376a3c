/*
 * Keeps the state of the contractor picker's typed filter. Key takes one character at a time and
 * updates the typed text, the column and whether the filter is on. Label and Matches read that
 * state.
 */
#include "gui/settings/ContractorFilter.h"

namespace zz {

bool ContractorFilter::IsFilterChar(QChar ch) {
    static const QString kSpecial = QStringLiteral("_-,.?ĄĆĘŁŃÓŚŹŻąćęłńóśźż ");
    const char16_t c = ch.unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kSpecial.contains(ch);
}

ContractorFilter::Outcome ContractorFilter::Key(QChar ch, const QString& column) {
    const char16_t raw = ch.unicode();
    // Lower-case letters are folded to upper case first, so they are stored in upper case. Since
    // Matches is case-sensitive, typing "ab" matches "AB" and not "ab".
    if (raw >= 'a' && raw <= 'z')
        ch = QChar(raw - 'a' + 'A');
    // Any other character is Ignored and leaves the state untouched.
    if (!IsFilterChar(ch) && ch != QLatin1Char('\b') && ch != QLatin1Char('\t'))
        return Outcome::Ignored;
    column_ = column;
    if (ch == QLatin1Char('\t')) {
        Remove();
        return Outcome::Changed;
    }
    // A backspace that removes the last character switches the filter off. A backspace with
    // nothing typed falls through and makes the filter active with empty text, which every value
    // contains.
    if (ch == QLatin1Char('\b') && !typed_.isEmpty()) {
        typed_.chop(1);
        if (typed_.isEmpty()) {
            Remove();
            return Outcome::Changed;
        }
    }
    // A change of column starts the text afresh. Example: "AB" typed on NAZWA, then C on LOGO,
    // leaves "C".
    if (column_ != lastColumn_)
        Remove();
    if (IsFilterChar(ch))
        typed_ += ch;
    active_ = true;
    lastColumn_ = column_;
    return Outcome::Changed;
}

void ContractorFilter::Remove() {
    active_ = false;
    typed_.clear();
}

QString ContractorFilter::Label() const {
    return active_ ? column_ + QStringLiteral(" JAK ") + typed_ : QStringLiteral("BRAK");
}

bool ContractorFilter::Matches(const QString& value) const {
    // An inactive filter passes every value.
    return !active_ || value.contains(typed_, Qt::CaseSensitive);
}

}  // namespace zz
