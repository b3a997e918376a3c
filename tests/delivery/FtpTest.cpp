/*
 * Runs the FTP sender against a test FTP peer and checks what the peer recorded. Each regular file
 * in the job's folder is stored under its own name in listing order, after a single login, in
 * binary type and passive mode, with QUIT last and the bytes unchanged. Further tests cover the
 * receipt and the sizes read back, a packed folder, an empty folder, a store refused partway
 * through a set, a cut user name, a wrong password that must not leak, and failures of the server
 * or of a local file. The fixture's helpers build the job, run SendJobByFtp down to an error text,
 * and filter the commands by verb.
 */
#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "delivery/DeliveryError.h"
#include "delivery/PackFolder.h"
#include "delivery/TExportSenderFtp.h"
#include "tests/delivery/MailFixture.h"
#include "tests/support/common/ExpectError.h"
#include "tests/support/peers/FtpPeer.h"

namespace zz::delivery_test {
namespace {

class FtpTest : public DeliveryTest {
protected:
    // Points the job at the peer with the given login.
    std::unique_ptr<TGenerateInfo> Job(const test::FtpPeer& peer, const std::string& user,
                                       const std::string& password) {
        auto info = NewInfo(Dir());
        SetField(info->JobInfo.FtpHost, "127.0.0.1");
        info->JobInfo.FtpPort = peer.Port();
        SetField(info->JobInfo.FtpUser, user);
        SetField(info->JobInfo.FtpPass, password);
        return info;
    }
    // Uploads the folder as the job engine does; returns the error text or "".
    static std::string Upload(const TGenerateInfo& info) {
        try {
            SendJobByFtp(info);
            return "";
        } catch (const Error& e) {
            return e.what();
        }
    }
    // rfind(verb, 0) == 0 is a prefix test, so "STOR " keeps only the store commands.
    static std::vector<std::string> Matching(const std::vector<std::string>& commands,
                                             const std::string& verb) {
        std::vector<std::string> out;
        std::copy_if(commands.begin(), commands.end(), std::back_inserter(out),
                     [&](const std::string& c) { return c.rfind(verb, 0) == 0; });
        return out;
    }
};

TEST_F(FtpTest, EachFileIsStoredUnderItsBareNameInListingOrder) {
    test::FtpPeer peer({.user = "jan", .password = "tajne"});
    // Noise bytes followed by mixed line ends: any text-mode conversion or cut would change the
    // bytes compared below.
    const std::string binary = NoiseBytes(70000, 3) + "\r\n\n\r";
    WriteFile(Dir() + "faktura 1.txt", "linia\r\nlinia\n");
    WriteFile(Dir() + "dane.bin", binary);
    // The subfolder must not be uploaded; ListFiles returns exactly the two files, and the STOR
    // list must match them.
    std::filesystem::create_directory(Dir() + "pod");

    ASSERT_EQ(Upload(*Job(peer, "jan", "tajne")), "");

    const auto names = ListFiles(Dir(), "*");
    ASSERT_EQ(names.size(), 2u);
    const auto commands = peer.Commands();
    // The expected order is the order ListFiles returns, in which the sender must store the files.
    EXPECT_EQ(Matching(commands, "STOR "),
              (std::vector<std::string>{"STOR " + names[0], "STOR " + names[1]}));
    EXPECT_EQ(Matching(commands, "USER ").size(), 1u) << "one login for the whole job";
    EXPECT_EQ(Matching(commands, "TYPE "), std::vector<std::string>{"TYPE I"});
    EXPECT_TRUE(Matching(commands, "PORT ").empty() && Matching(commands, "EPRT ").empty())
        << "passive mode only";
    EXPECT_EQ(commands.back(), "QUIT");
    for (const auto& name : names)
        EXPECT_EQ(ReadFile(peer.Root() + name), ReadFile(Dir() + name)) << name;
    // Exactly two log rows: "L" when sending starts and "S" on success.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"L Wysyłam pliki na serwer ftp",
                                                    "S Pliki wysłane poprawnie"}));
}

// The receipt of an upload: each transfer's final reply and the sizes the
// server reads back with SIZE; a size that differs fails the delivery as a
// passing fault, a server without SIZE leaves the size unknown.
TEST_F(FtpTest, TheReceiptHoldsEachTransfersReplyAndTheSizeReadBack) {
    struct Case {
        const char* name;
        int sizeOffset;
        bool noSize;
        std::optional<std::int64_t> remoteSize;  // none: unknown
        const char* error;                       // "" when sent
    };
    // The expected size is the sum of the sizes read back: 1000 bytes of a.bin plus 2 of b.txt
    // gives 1002. With an offset of 5, each answer is 5 too large, so a.bin reads 1005 against
    // 1000 and b.txt reads 7 against 2.
    const Case cases[] = {
        {"SIZE answered", 0, false, 1000 + 2, ""},
        {"no SIZE", 0, true, std::nullopt, ""},
        // The file that comes first fails it: a.bin or b.txt.
        {"a size that differs", 5, false, std::nullopt,
         "a.bin 1005 B zamiast 1000 B wysłanych|"
         "b.txt 7 B zamiast 2 B wysłanych"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FtpPeer peer(
            {.user = "jan", .password = "tajne", .sizeOffset = c.sizeOffset, .noSize = c.noSize});
        WriteFile(Dir() + "a.bin", NoiseBytes(1000, 7));
        WriteFile(Dir() + "b.txt", "AB");
        const auto info = Job(peer, "jan", "tajne");
        // A non-empty error text marks a case that must fail.
        if (*c.error != '\0') {
            try {
                SendJobByFtp(*info);
                ADD_FAILURE() << "no error";
            } catch (const DeliveryError& e) {
                // The case holds both acceptable messages joined by '|'. Either one must follow
                // the prefix, whichever file is checked first.
                const std::string either = c.error;
                const std::string prefix = "Serwer ftp podaje rozmiar pliku ";
                EXPECT_TRUE(e.what() == prefix + either.substr(0, either.find('|')) ||
                            e.what() == prefix + either.substr(either.find('|') + 1))
                    << e.what();
                // A size that differs is a passing fault, so the job may be tried again.
                EXPECT_TRUE(e.Transient());
            }
        } else {
            const DeliveryReceipt receipt = SendJobByFtp(*info);
            // The receipt joins each transfer's final reply with "; ", one reply per file.
            EXPECT_EQ(receipt.reply, "226 Transfer complete.; 226 Transfer complete.");
            EXPECT_EQ(receipt.remoteSize, c.remoteSize);
        }
        // The folder is emptied and made again, so the next case sees only its own files.
        std::filesystem::remove_all(Dir());
        std::filesystem::create_directories(Dir());
    }
}

// After PackFolder the folder holds a single file, and that one alone must be stored.
TEST_F(FtpTest, PackedJobUploadsTheArchiveAlone) {
    test::FtpPeer peer({.user = "jan", .password = "tajne"});
    WriteFile(Dir() + "a.txt", "A");
    WriteFile(Dir() + "b.txt", "B");
    PackFolder(Dir());
    ASSERT_EQ(Upload(*Job(peer, "jan", "tajne")), "");
    const auto names = ListFiles(Dir(), "*");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(Matching(peer.Commands(), "STOR "), std::vector<std::string>{"STOR " + names[0]});
    EXPECT_EQ(ReadFile(peer.Root() + names[0]), ReadFile(Dir() + names[0]));
}

TEST_F(FtpTest, EmptyFolderLogsInAndQuitsWithoutUploads) {
    test::FtpPeer peer({.user = "jan", .password = "tajne"});
    ASSERT_EQ(Upload(*Job(peer, "jan", "tajne")), "");
    const auto commands = peer.Commands();
    // USER and PASS open the dialogue even with nothing to send. With no STOR, the run still logs
    // success.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], "USER jan");
    EXPECT_EQ(commands[1], "PASS tajne");
    EXPECT_EQ(commands.back(), "QUIT");
    EXPECT_TRUE(Matching(commands, "STOR").empty());
    EXPECT_NE(AllLog().find("S Pliki wysłane poprawnie"), std::string::npos);
}

TEST_F(FtpTest, RefusedStoreOnTheSecondFileKeepsTheFirstAndRaisesServerText) {
    test::FtpPeer peer({.user = "jan", .password = "tajne", .refuseStor = {"2.txt"}});
    WriteFile(Dir() + "1.txt", "jeden");
    WriteFile(Dir() + "2.txt", "dwa");
    WriteFile(Dir() + "3.txt", "trzy");
    auto info = Job(peer, "jan", "tajne");
    const std::vector<std::string> order{"1.txt", "2.txt", "3.txt"};
    TExportSenderFtp sender(*info);
    sender.SetFiles(&order);
    EXPECT_ZZ_ERROR(sender.UploadFiles(), "Brak prawa zapisu pliku.");
    EXPECT_EQ(ReadFile(peer.Root() + "1.txt"), "jeden");
    EXPECT_FALSE(std::filesystem::exists(peer.Root() + "2.txt"));
    EXPECT_FALSE(std::filesystem::exists(peer.Root() + "3.txt"));
    EXPECT_EQ(AllLog().find("Pliki wysłane poprawnie"), std::string::npos);
}

TEST_F(FtpTest, UserNameArrivesAsStoredCutTo32WithBlanksKept) {
    const std::string user40 = " użytkownik z długą nazwą  ponad 32 znaki";
    // The stored name is 40 characters with a leading blank and a double blank. The name that
    // arrives is its first 32 Windows-1250 characters, blanks kept.
    const std::string user32 = Cp1250Left(user40, 32);
    ASSERT_EQ(Cp1250Length(user32), 32u);
    struct Case {
        std::string stored, arrives;
        bool corruptLength;
    };
    const Case cases[] = {
        {user40, user32, false},
        {user40, user32, true},  // a length byte beyond the field is clamped too
        {" ", " ", false},       // an empty user name saved by the module editor
    };
    for (const auto& c : cases) {
        test::FtpPeer peer({.user = c.arrives, .password = " hasło "});
        auto info = Job(peer, c.stored, " hasło ");
        if (c.corruptLength)
            info->JobInfo.FtpUser[0] = 200;
        ASSERT_EQ(Upload(*info), "") << c.stored;
        EXPECT_EQ(peer.Commands().at(0), "USER " + c.arrives);
        // "PASS " plus " hasło " gives two blanks: the password arrives as stored, blanks kept.
        EXPECT_EQ(peer.Commands().at(1), "PASS  hasło ");
    }
}

TEST_F(FtpTest, WrongPasswordRaisesServerTextWithoutThePassword) {
    test::FtpPeer peer({.user = "jan", .password = "dobre"});
    WriteFile(Dir() + "a.txt", "a");
    const std::string secret = "ZleHaslo#77";
    ::testing::internal::CaptureStderr();
    const std::string error = Upload(*Job(peer, "jan", secret));
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "Authentication failed.");
    EXPECT_TRUE(Matching(peer.Commands(), "STOR").empty());
    EXPECT_EQ(AllLog().find(secret), std::string::npos);
    EXPECT_EQ(trace.find(secret), std::string::npos);
}

TEST_F(FtpTest, UnreachableServerAndMissingLocalFileRaise) {
    test::FtpPeer peer({.user = "jan", .password = "tajne"});
    auto info = Job(peer, "jan", "tajne");
    // ClosedPort gives a port nobody listens on. The text of that failure is not fixed, so only a
    // non-empty error is required.
    info->JobInfo.FtpPort = ClosedPort();
    EXPECT_NE(Upload(*info), "");

    info->JobInfo.FtpPort = peer.Port();
    const std::vector<std::string> missing{"nie-ma.txt"};
    TExportSenderFtp sender(*info);
    sender.SetFiles(&missing);
    EXPECT_ZZ_ERROR_HAS(sender.UploadFiles(), "nie-ma.txt");
}

}  // namespace
}  // namespace zz::delivery_test
