/*
 * Shows the program's message boxes on the thread that owns this object. BoxText turns Windows
 * line ends into Qt breaks. Show calls ShowHere directly when already on that thread. From any
 * other thread it invokes ShowHere by name with a blocking queued connection and returns the
 * answer. ShowHere picks the icon and buttons from the kind and returns true only for Yes.
 */
#include "gui/mainwindow/QtMessageBoxes.h"

#include <QMessageBox>
#include <QThread>

namespace zz {

QString BoxText(const std::string& text) {
    QString result = QString::fromStdString(text);
    // "\r\n" must be replaced first, or replacing lone "\r" would turn it into two breaks.
    // Example: "a\r\nb\rc" becomes "a\nb\nc".
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

TQtMessageBoxes::TQtMessageBoxes(QObject* parent) : QObject(parent) {}

bool TQtMessageBoxes::Show(BoxKind kind, const std::string& text, const std::string& caption) {
    const QString qtext = BoxText(text);
    const QString qcaption = QString::fromStdString(caption);
    // A blocking queued call to the object's own thread would wait on itself, so that case calls
    // ShowHere directly.
    if (QThread::currentThread() == thread())
        return ShowHere(static_cast<int>(kind), qtext, qcaption);
    // Widgets live on the GUI thread; the caller waits for the answer there.
    bool answer = false;
    // ShowHere is Q_INVOKABLE, so it can be invoked by name; the kind travels as int. The caller
    // stays blocked until the box closes.
    QMetaObject::invokeMethod(this, "ShowHere", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(bool, answer), Q_ARG(int, static_cast<int>(kind)),
                              Q_ARG(QString, qtext), Q_ARG(QString, qcaption));
    return answer;
}

bool TQtMessageBoxes::ShowHere(int kind, const QString& text, const QString& caption) {
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    bool question = false;
    switch (static_cast<BoxKind>(kind)) {
        case BoxKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case BoxKind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case BoxKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case BoxKind::Question:
            box.setIcon(QMessageBox::Question);
            question = true;
            break;
        case BoxKind::WarningQuestion:
            box.setIcon(QMessageBox::Warning);
            question = true;
            break;
    }
    if (question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // An Ok box always yields false, and Escape on a question box answers No, which is also false.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace zz
