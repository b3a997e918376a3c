/*
 * Checks the message-box functions twice: with no implementation installed, where they write to
 * standard error, and with a recording one that answers yes. Each function passes its own kind and
 * a Polish caption, and AskYesNo returns the implementation's answer.
 */
#include <gtest/gtest.h>

#include "base/MessageBoxes.h"

namespace zz {
namespace {

class AnswerYes : public IMessageBoxes {
public:
    bool Show(BoxKind kind, const std::string& text, const std::string& caption) override {
        last = caption + "|" + text;
        lastKind = kind;
        return true;
    }
    std::string last;
    BoxKind lastKind = BoxKind::Information;
};

// With no hook installed, each text is written as "caption: text" on its own line, and questions
// are answered no.
TEST(MessageBoxes, HeadlessDefaultWritesToStderrAndAnswersNo) {
    SetMessageBoxes(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AskYesNo("Czy jesteś pewien?"));
    ShowWarning("ZavuzaDa jest już uruchomiony na tym komputerze.");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Pytanie: Czy jesteś pewien?\n"), std::string::npos);
    EXPECT_NE(err.find("Ostrzeżenie: ZavuzaDa jest już uruchomiony na tym komputerze.\n"),
              std::string::npos);
}

TEST(MessageBoxes, InstalledImplementationGetsKindsAndCaptions) {
    AnswerYes boxes;
    SetMessageBoxes(&boxes);
    EXPECT_TRUE(AskYesNo("Usunąć?"));
    EXPECT_EQ(boxes.last, "Pytanie|Usunąć?");
    EXPECT_EQ(boxes.lastKind, BoxKind::Question);
    ShowError("Błąd tworzenia mutexu");
    EXPECT_EQ(boxes.last, "Błąd|Błąd tworzenia mutexu");
    EXPECT_EQ(boxes.lastKind, BoxKind::Error);
    ShowInformation("Gotowe");
    EXPECT_EQ(boxes.last, "Informacja|Gotowe");
    // The hook is a local, so it is removed before the test ends.
    SetMessageBoxes(nullptr);
}

}  // namespace
}  // namespace zz
