#pragma once
// The Qt form of the program's message boxes: top-most QMessageBox without
// owner, questions with Yes and No and No the default. Callable from any
// thread: other threads hand the box to the GUI thread and wait for it.
#include <QObject>

#include "base/MessageBoxes.h"

namespace zz {

class TQtMessageBoxes : public QObject, public IMessageBoxes {
    Q_OBJECT
public:
    explicit TQtMessageBoxes(QObject* parent = nullptr);
    bool Show(BoxKind kind, const std::string& text, const std::string& caption) override;

private:
    Q_INVOKABLE bool ShowHere(int kind, const QString& text, const QString& caption);
};

// Windows line ends of the program's texts ("\r\n", "\r") as Qt line breaks.
QString BoxText(const std::string& text);

}  // namespace zz
