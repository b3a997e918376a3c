// What a generator may leave in the job's folder besides its documents: a
// link to a file outside, a link to an endless device, a fifo. Packing, mail
// and FTP refuse each with a message naming it, send nothing, and leave the
// link's target as it was; FTP checks every name before the first upload.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "base/Error.h"
#include "delivery/PackFolder.h"
#include "delivery/TExportSenderFtp.h"
#include "delivery/TExportSenderMail.h"
#include "tests/delivery/MailFixture.h"
#include "tests/support/common/ExpectError.h"
#include "tests/support/peers/FtpPeer.h"

namespace zz::delivery_test {
namespace {

namespace fs = std::filesystem;

struct Entry {
    const char* name;
    const char* kind;  // as the message names it
    std::function<void(const std::string& path, const std::string& outside)> make;
};

const Entry kEntries[] = {
    {"link to a file outside", "dowiązaniem symbolicznym",
     [](const std::string& path, const std::string& outside) {
         fs::create_symlink(outside, path);
     }},
    {"link to an endless device", "dowiązaniem symbolicznym",
     [](const std::string& path, const std::string&) { fs::create_symlink("/dev/zero", path); }},
    {"fifo", "kolejką FIFO",
     [](const std::string& path, const std::string&) { ::mkfifo(path.c_str(), 0600); }},
};

class JobFolderEntriesTest : public DeliveryTest {
protected:
    // The job's folder: one document and the entry "obcy.txt".
    std::string Prepare(const Entry& entry) {
        fs::remove_all(Dir());
        fs::create_directories(Dir());
        WriteFile(Dir() + "faktura.txt", "Pozycja 1");
        WriteFile(outside_.Path() + "tajne.txt", kSecret);
        entry.make(Dir() + "obcy.txt", outside_.Path() + "tajne.txt");
        return "Plik " + Dir() + "obcy.txt jest " + entry.kind +
               ", a nie zwykłym plikiem: nie zostanie odczytany ani wysłany";
    }
    static constexpr char kSecret[] = "root:hash:19000";
    test::TempFolder outside_{"zz-outside"};
};

TEST_F(JobFolderEntriesTest, PackingMailAndFtpRefuseWhatIsNoRegularFile) {
    test::SmtpPeer smtp;
    test::FtpPeer ftp({.user = "jan", .password = "tajne"});
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE(entry.name);
        auto info = NewInfo(Dir());
        SetField(info->JobInfo.Email, "odbiorca@example.pl");
        SetField(info->JobInfo.FtpHost, "127.0.0.1");
        info->JobInfo.FtpPort = ftp.Port();
        SetField(info->JobInfo.FtpUser, "jan");
        SetField(info->JobInfo.FtpPass, "tajne");
        const ConfigValues globals = Globals(smtp.Port());

        std::string message = Prepare(entry);
        EXPECT_ZZ_ERROR(PackFolder(Dir()), message);
        EXPECT_TRUE(fs::exists(Dir() + "faktura.txt")) << "nothing deleted after a failure";

        message = Prepare(entry);
        EXPECT_ZZ_ERROR(
            {
                TExportSenderMail sender(globals);
                sender.PrepareMessage(*info);
                sender.AddAttachment(Dir() + "faktura.txt");
                sender.AddAttachment(Dir() + "obcy.txt");
                sender.SendMessage();
            },
            "Błąd podczas wysyłania maila, " + message);
        EXPECT_ZZ_ERROR(SendJobByFtp(*info), message);
        EXPECT_EQ(ReadFile(outside_.Path() + "tajne.txt"), kSecret);
    }
    EXPECT_TRUE(smtp.Messages().empty());
    EXPECT_TRUE(fs::is_empty(ftp.Root()));
}

// A name the transfer refuses is found before the first file is stored: the
// partner never gets part of a set.
TEST_F(JobFolderEntriesTest, FtpChecksEveryNameBeforeTheFirstUpload) {
    test::FtpPeer ftp({.user = "jan", .password = "tajne"});
    auto info = NewInfo(Dir());
    SetField(info->JobInfo.FtpHost, "127.0.0.1");
    info->JobInfo.FtpPort = ftp.Port();
    SetField(info->JobInfo.FtpUser, "jan");
    SetField(info->JobInfo.FtpPass, "tajne");
    const std::vector<std::string> names{"a.txt", "b\r\nDELE a.txt"};
    for (const std::string& name : names) {
        WriteFile(Dir() + name, "dokument");
    }
    TExportSenderFtp sender(*info);
    sender.SetFiles(&names);
    EXPECT_ZZ_ERROR(sender.UploadFiles(),
                    "Nazwa pliku [b??DELE a.txt] nie może zostać wysłana na serwer ftp");
    EXPECT_TRUE(fs::is_empty(ftp.Root()));
    const auto commands = ftp.Commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const std::string& c) { return c.rfind("STOR", 0) == 0; }),
              0);
}

}  // namespace
}  // namespace zz::delivery_test
