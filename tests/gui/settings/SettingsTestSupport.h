#pragma once
// Shared pieces of the settings window tests: a temporary program folder,
// a host database with the schema installed, recorded message boxes and a
// way to act inside a modal window's own event loop.
#include <QApplication>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageBoxes.h"

namespace zz::test {

class HostDatabase;

struct ShownBox {
    BoxKind kind;
    std::string text;
    std::string caption;
};

// Records every box; questions take the queued answers (No when none is left).
class RecordedBoxes : public IMessageBoxes {
public:
    RecordedBoxes() { SetMessageBoxes(this); }
    ~RecordedBoxes() override { SetMessageBoxes(nullptr); }
    bool Show(BoxKind kind, const std::string& text, const std::string& caption) override;

    std::vector<ShownBox> shown;
    std::deque<bool> answers;
    void Clear() { shown.clear(); }
};

// The program folder for one test binary: ZAVUZADA_HOME points to a fresh
// temporary folder, removed at the end.
class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::string& Path() const { return path_; }  // ends with '/'
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::string path_;
};

// A fixture database with the schema installed and AppConfig() pointed at
// it; boxes is installed again afterwards.
std::unique_ptr<HostDatabase> NewSchemaDatabase(const std::string& prefix, RecordedBoxes& boxes);

// Runs action on the first modal dialog of type T once it is up (inside its
// exec loop); sets *found when it came. A dialog that the action left open
// (a failed check returns early) is cancelled, so the test cannot hang.
template <typename T>
void OnModal(std::function<void(T*)> action, bool* found = nullptr, int triesLeft = 100) {
    QTimer::singleShot(10, [action, found, triesLeft] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            if (found)
                *found = true;
            action(window);
            if (window->isVisible())
                window->reject();
        } else if (triesLeft > 0) {
            OnModal<T>(action, found, triesLeft - 1);
        }
    });
}

// Types text key by key, any characters (QTest::keyClicks takes ASCII only).
void TypeText(QWidget* widget, const QString& text);

// Shows the window, makes it active and gives the widget the keyboard focus
// (the window itself: the focus stays where the window put it).
void FocusIn(QWidget* window, QWidget* widget);

}  // namespace zz::test
