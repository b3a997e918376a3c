#include "gui/settings/MaskEdit.h"

#include <QKeyEvent>

namespace zz {

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &MaskEdit::ToUpper);
}

bool MaskEdit::Accepts(QChar ch) {
    const char16_t c = ch.unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ',' ||
           c == '(' || c == '&' || c == '\b';
}

void MaskEdit::keyPressEvent(QKeyEvent* event) {
    // Only printable characters are filtered: editing keys (arrows, Home, and
    // Delete, which X11 reports with the character U+007F) keep working.
    const QString text = event->text();
    if (!(event->modifiers() & Qt::ControlModifier) && !text.isEmpty() && text.front().isPrint() &&
        !Accepts(text.front())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MaskEdit::ToUpper() {
    const QString upper = text().toUpper();
    if (upper == text())
        return;
    const int cursor = cursorPosition();
    setText(upper);
    setCursorPosition(cursor);
}

}  // namespace zz
