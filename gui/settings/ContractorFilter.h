#pragma once
// The contractor picker's incremental filter: which column it works on,
// what has been typed, and the label that shows it.
#include <QString>

namespace zz {

class ContractorFilter {
public:
    enum class Outcome { Ignored, Changed };

    // The characters that the filter takes besides letters and digits.
    static bool IsFilterChar(QChar ch);

    // One key that reached the grid, as the character it produced (a-z in
    // upper case; '\b' backspace, '\t' tab). column is the grid's current field.
    Outcome Key(QChar ch, const QString& column);

    void Remove();  // filter off, typed text emptied
    bool Active() const { return active_; }
    const QString& Column() const { return column_; }
    const QString& Typed() const { return typed_; }
    // "BRAK", or the column, " JAK " and the typed text.
    QString Label() const;
    // Whether a cell value passes: it contains the typed text, taken literally.
    bool Matches(const QString& value) const;

private:
    QString column_ = QStringLiteral("ID");
    QString typed_;
    QString lastColumn_;
    bool active_ = false;
};

}  // namespace zz
