#include "base/MessageBoxes.h"

#include <atomic>
#include <cstdio>

namespace zz {
namespace {

// Without a window layer every box goes to stderr and questions get No, so a
// headless server never waits for an answer nobody can give.
class StderrBoxes : public IMessageBoxes {
public:
    bool Show(BoxKind kind, const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return kind == BoxKind::Question || kind == BoxKind::WarningQuestion ? false : true;
    }
};

StderrBoxes g_stderrBoxes;
std::atomic<IMessageBoxes*> g_boxes{nullptr};

}  // namespace

void SetMessageBoxes(IMessageBoxes* boxes) {
    g_boxes.store(boxes);
}

IMessageBoxes& MessageBoxes() {
    IMessageBoxes* boxes = g_boxes.load();
    return boxes != nullptr ? *boxes : g_stderrBoxes;
}

bool AskYesNo(const std::string& question, const std::string& caption) {
    return MessageBoxes().Show(BoxKind::Question, question, caption);
}

void ShowInformation(const std::string& text, const std::string& caption) {
    MessageBoxes().Show(BoxKind::Information, text, caption);
}

void ShowWarning(const std::string& text, const std::string& caption) {
    MessageBoxes().Show(BoxKind::Warning, text, caption);
}

void ShowError(const std::string& text, const std::string& caption) {
    MessageBoxes().Show(BoxKind::Error, text, caption);
}

}  // namespace zz
