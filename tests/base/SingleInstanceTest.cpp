#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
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

// Binds the abstract name as another copy would.
int BindName(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A lock folder far longer than a socket name may be still gives a name of
// its own: refused while another holder has it, granted once it is free.
TEST(SingleInstance, NameHeldElsewhereIsAnotherCopyAlsoForALongLockFolder) {
    const std::string folder =
        "/tmp/zz_lock_" + std::to_string(::getpid()) + "/" + std::string(200, 'x');
    ::setenv("ZAVUZADA_LOCK_DIR", folder.c_str(), 1);
    const std::string name = SingleInstanceName();
    EXPECT_LE(name.size(), sizeof(sockaddr_un::sun_path) - 1);
    EXPECT_EQ(name.rfind("zavuzada_mutex/" + std::to_string(::getuid()) + "/", 0), 0u) << name;
    ::setenv("ZAVUZADA_LOCK_DIR", (folder + "y").c_str(), 1);
    EXPECT_NE(SingleInstanceName(), name) << "lock folders keep their namespaces apart";
    ::setenv("ZAVUZADA_LOCK_DIR", folder.c_str(), 1);

    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    const int other = BindName(name);
    ASSERT_GE(other, 0);
    EXPECT_FALSE(CheckSingleInstance());
    EXPECT_EQ(boxes.shown, "Ostrzeżenie|ZavuzaDa jest już uruchomiony na tym komputerze.");
    ::close(other);
    boxes.shown.clear();
    EXPECT_TRUE(CheckSingleInstance());  // held by this process until it ends
    EXPECT_EQ(boxes.shown, "");
    EXPECT_LT(BindName(name), 0);
    SetMessageBoxes(nullptr);
    ::unsetenv("ZAVUZADA_LOCK_DIR");
}

}  // namespace
}  // namespace zz
