#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

// Locks the file as another copy would: a lock of its own open file.
int LockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Lock folders keep their namespaces apart, a link in the lock file's place
// is refused, a lock file held elsewhere is another copy, and the lock is
// granted once it is free.
TEST(SingleInstance, LockHeldElsewhereIsAnotherCopy) {
    char pattern[] = "/tmp/zz_lock_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ::setenv("ZAVUZADA_LOCK_DIR", folder.c_str(), 1);
    const std::string path = SingleInstanceLockPath();
    EXPECT_EQ(path.rfind(folder + "/zavuzada_mutex." + std::to_string(::geteuid()) + ".", 0), 0u)
        << path;
    ::setenv("ZAVUZADA_LOCK_DIR", (folder + "/y").c_str(), 1);
    EXPECT_NE(SingleInstanceLockPath(), path) << "lock folders keep their namespaces apart";
    ::setenv("ZAVUZADA_LOCK_DIR", folder.c_str(), 1);

    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    // A link in the file's place is never followed.
    ASSERT_EQ(::symlink((folder + "/target").c_str(), path.c_str()), 0);
    EXPECT_FALSE(CheckSingleInstance());
    EXPECT_EQ(boxes.shown, "Błąd|Błąd tworzenia mutexu");
    EXPECT_NE(::access((folder + "/target").c_str(), F_OK), 0);
    ::unlink(path.c_str());

    const int other = LockFile(path);
    ASSERT_GE(other, 0);
    EXPECT_FALSE(CheckSingleInstance());
    EXPECT_EQ(boxes.shown, "Ostrzeżenie|ZavuzaDa jest już uruchomiony na tym komputerze.");
    ::close(other);
    boxes.shown.clear();
    EXPECT_TRUE(CheckSingleInstance());  // held by this process until it ends
    EXPECT_EQ(boxes.shown, "");
    EXPECT_LT(LockFile(path), 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    SetMessageBoxes(nullptr);
    ::unsetenv("ZAVUZADA_LOCK_DIR");
}

}  // namespace
}  // namespace zz
