/*
 * Implements the settings-test helpers. RecordedBoxes logs every message box and answers questions
 * from a queue. TempHome creates a unique temporary program folder, exports it as ZAVUZADA_HOME
 * and deletes it on destruction. NewSchemaDatabase installs the schema and then puts the recorder
 * back as the message box handler. TypeText and FocusIn drive widgets with synthetic key events
 * and window activation.
 */
#include "tests/gui/settings/SettingsTestSupport.h"

#include <stdlib.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"

namespace zz::test {

// Every box is appended to shown. Only a question consumes a queued answer. Other kinds, and a
// question met with an empty queue, return false without touching answers.
bool RecordedBoxes::Show(BoxKind kind, const std::string& text, const std::string& caption) {
    shown.push_back({kind, text, caption});
    if (kind != BoxKind::Question || answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

TempHome::TempHome() {
    // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed. A failure
    // throws, so no test runs without a home folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "zz-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // The trailing '/' lets callers append file names directly.
    path_ = pattern + "/";
    ::setenv("ZAVUZADA_HOME", path_.c_str(), 1);
    std::filesystem::create_directories(path_ + "plugins");
}

TempHome::~TempHome() {
    // The error_code overload keeps a removal failure from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempHome::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + name, std::ios::binary) << bytes;
}

std::string TempHome::ReadFile(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<HostDatabase> NewSchemaDatabase(const std::string& prefix, RecordedBoxes& boxes) {
    auto db = std::make_unique<HostDatabase>(prefix);
    InstallSchema(*db);  // answers its own boxes, then restores the default
    // Must follow InstallSchema, which leaves the default handler installed on its way out.
    SetMessageBoxes(&boxes);
    db->PointConfigHere();
    return db;
}

void TypeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // The key code comes from the upper-case form: 'a' becomes 'A', which is Qt::Key_A. Codes
        // of 128 and above become Key_unknown, and the event text still carries the real
        // character.
        const char16_t c = ch.toUpper().unicode();
        const auto key = c < 128 ? Qt::Key(c) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(ch), Qt::NoModifier);
    }
}

void FocusIn(QWidget* window, QWidget* widget) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // When the widget is the window itself, focus is left wherever the window placed it.
    if (widget != window)
        widget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

}  // namespace zz::test
