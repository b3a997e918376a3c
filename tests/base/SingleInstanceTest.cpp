#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "base/MessageBoxes.h"
#include "base/SingleInstance.h"

namespace zz {
namespace {

TEST(SingleInstance, OnlyDashFInEitherCaseAsFirstArgumentSkipsTheCheck) {
    struct Case {
        std::vector<const char*> args;
        bool skips;
    };
    const Case cases[] = {
        {{"zavuzada"}, false},
        {{"zavuzada", "-F"}, true},
        {{"zavuzada", "-f"}, true},
        {{"zavuzada", "/F"}, false},
        {{"zavuzada", "-FF"}, false},
        {{"zavuzada", ""}, false},
        {{"zavuzada", "x", "-F"}, false},
        {{"zavuzada", "-f", "x"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkipsSingleInstanceCheck(static_cast<int>(c.args.size()), c.args.data()), c.skips)
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

class RecordingBoxes : public IMessageBoxes {
public:
    bool Show(BoxKind, const std::string& text, const std::string& caption) override {
        shown = caption + "|" + text;
        return false;
    }
    std::string shown;
};

// Only refusals run in this process: a granted lock would stay held by it.
TEST(SingleInstance, LockFileThatCannotBeUsed) {
    char pattern[] = "/tmp/zz_lock_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);

    // A planted link is never followed and counts as another copy.
    ::setenv("ZAVUZADA_LOCK_DIR", dir.c_str(), 1);
    std::filesystem::create_symlink(dir + "/elsewhere", dir + "/zavuzada_mutex");
    EXPECT_FALSE(CheckSingleInstance());
    EXPECT_EQ(boxes.shown, "Ostrzeżenie|ZavuzaDa jest już uruchomiony na tym komputerze.");
    EXPECT_FALSE(std::filesystem::exists(dir + "/elsewhere"));

    // No folder to create it in.
    ::setenv("ZAVUZADA_LOCK_DIR", (dir + "/brak").c_str(), 1);
    EXPECT_FALSE(CheckSingleInstance());
    EXPECT_EQ(boxes.shown, "Błąd|Błąd tworzenia mutexu");

    SetMessageBoxes(nullptr);
    ::unsetenv("ZAVUZADA_LOCK_DIR");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zz
