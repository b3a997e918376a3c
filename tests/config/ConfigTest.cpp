/*
 * Tests TConfig's loading and saving of config.ini against a fresh temporary program folder that
 * ZAVUZADA_HOME points to, checking the values read, their defaults and clamps, the rows written
 * to EventLog, file rights, password scrambling and the lines of the file that saving must keep.
 * The fixture makes the folder, attaches a NullLink and clears the log before each test, and
 * undoes all of that afterwards. Log() returns the rows since the last call and then empties the
 * log, so each check sees only what happened since the previous one. Loaded() reads the file
 * through a TConfig that skipped loading when it was created.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/EventLog.h"
#include "config/Config.h"
#include "tests/support/common/NullLink.h"

namespace zz {
namespace {

namespace fs = std::filesystem;

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zz_config_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // The trailing slash lets the tests build file paths as root_ + "config.ini", the same
        // file that LoadConfig("config.ini") and SaveConfig("config.ini") use.
        root_ = std::string(pattern) + "/";
        ::setenv("ZAVUZADA_HOME", root_.c_str(), 1);
        EventLog::Instance().Attach(&link_);
        // Clearing after attaching makes every test start with an empty log, so Log()[0] is always
        // the first row of that test's own calls.
        EventLog::Instance().Clear();
    }
    void TearDown() override {
        EventLog::Instance().Detach();
        EventLog::Instance().Clear();
        ::unsetenv("ZAVUZADA_HOME");
        fs::remove_all(root_);
    }
    // The tests pass their own line ends ("\r\n" or "\n"), and on POSIX a text-mode stream writes
    // them unchanged.
    void WriteIni(const std::string& bytes) { std::ofstream(root_ + "config.ini") << bytes; }
    std::string ReadIni() const {
        std::ifstream in(root_ + "config.ini", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Log rows as "kind|text without time stamp".
    static std::vector<std::string> Log() {
        std::vector<std::string> lines;
        for (const auto& row : EventLog::Instance().Rows()) {
            // If a row had no ": ", find would return npos, and npos + 2 wraps around to 1, so
            // only the first character would be dropped.
            lines.push_back(std::string(1, row.kind) + "|" +
                            row.text.substr(row.text.find(": ") + 2));
        }
        // Clearing here means two calls to Log() never return the same row twice.
        EventLog::Instance().Clear();
        return lines;
    }
    static ConfigValues Loaded() {
        // NoLoad stops the constructor from loading, unlike the plain TConfig in
        // UnwritableProgramFolder, so the only log rows are the ones LoadConfig writes below.
        TConfig config{TConfig::NoLoad{}};
        config.LoadConfig("config.ini");
        return config.Values();
    }

    std::string root_;
    test::NullLink link_;
};

using Lines = std::vector<std::string>;

TEST_F(ConfigTest, MissingFileOrSectionGivesDefaultsAndTheErrorLine) {
    // The first pass writes nothing, so no file exists yet; the second has a file with no [config]
    // section. Both must give the same defaults and the same two log rows.
    for (const std::string& content :
         {std::string(), std::string("[inne]\ndatabaseip=1.2.3.4\n")}) {
        if (!content.empty()) {
            WriteIni(content);
        }
        const ConfigValues v = Loaded();
        EXPECT_EQ(v.databaseip, "ERR");
        EXPECT_EQ(v.databaseloc, "ERR");
        EXPECT_EQ(v.login, "ERR");
        EXPECT_EQ(v.pass, "ERR");
        EXPECT_TRUE(v.BalloonTip);
        EXPECT_EQ(v.smtpsrv, "");
        EXPECT_EQ(v.smtpport, 0);
        EXPECT_EQ(v.smtppass, "");
        EXPECT_EQ(Log(), (Lines{"L|Ładowanie pliku konfiguracyjnego",
                                "R|TConfig.LoadConfig Błąd wczytywania pliku config"}));
    }
}

TEST_F(ConfigTest, OneDatabaseKeyCountsAsLoaded) {
    // One database key in the section is enough for the success row, and the database keys it does
    // not set stay "ERR".
    WriteIni("[config]\r\nlogin=SYSDBA\r\n");
    const ConfigValues v = Loaded();
    EXPECT_EQ(v.login, "SYSDBA");
    EXPECT_EQ(v.databaseip, "ERR");
    EXPECT_EQ(v.pass, "ERR");
    EXPECT_EQ(Log(), (Lines{"L|Ładowanie pliku konfiguracyjnego",
                            "S|Plik konfiguracyjny wczytany poprawnie"}));
}

TEST_F(ConfigTest, ValuesAsReadFromTheFile) {
    struct Case {
        std::string line;
        std::function<void(const ConfigValues&)> check;
    };
    // Together the cases show that the SMTP texts are trimmed while the database texts keep their
    // blanks; ports accept hex and fall back to 0; BalloonTip is false only for exactly 0;
    // generatortimeout falls back to 600 below zero or on text; and deliverylanes falls back to 4
    // at or below zero, is capped at 64 (1000 -> 64), and keys and section names ignore case.
    const Case cases[] = {
        {"smtpport=25", [](auto& v) { EXPECT_EQ(v.smtpport, 25); }},
        {"smtpport=0x19", [](auto& v) { EXPECT_EQ(v.smtpport, 25); }},
        {"smtpport=abc", [](auto& v) { EXPECT_EQ(v.smtpport, 0); }},
        {"BalloonTip=0", [](auto& v) { EXPECT_FALSE(v.BalloonTip); }},
        {"BalloonTip=7", [](auto& v) { EXPECT_TRUE(v.BalloonTip); }},
        {"BalloonTip=-1", [](auto& v) { EXPECT_TRUE(v.BalloonTip); }},
        {"BalloonTip=nie", [](auto& v) { EXPECT_TRUE(v.BalloonTip); }},
        {"smtpsrv=  mail.example.pl \t", [](auto& v) { EXPECT_EQ(v.smtpsrv, "mail.example.pl"); }},
        {"smtpfrom= biuro@example.pl ", [](auto& v) { EXPECT_EQ(v.smtpfrom, "biuro@example.pl"); }},
        {"smtplogin= biuro ", [](auto& v) { EXPECT_EQ(v.smtplogin, "biuro"); }},
        {"databaseip= 10.0.0.1 ", [](auto& v) { EXPECT_EQ(v.databaseip, " 10.0.0.1 "); }},
        {"databaseloc= /db/vantor.fdb ",
         [](auto& v) { EXPECT_EQ(v.databaseloc, " /db/vantor.fdb "); }},
        {"login= SYSDBA ", [](auto& v) { EXPECT_EQ(v.login, " SYSDBA "); }},
        {"login=\xa3ukasz", [](auto& v) { EXPECT_EQ(v.login, "Łukasz"); }},  // Windows-1250
        {"LOGIN=wielkie", [](auto& v) { EXPECT_EQ(v.login, "wielkie"); }},
        {"", [](auto& v) { EXPECT_EQ(v.generatortimeout, 600); }},
        {"generatortimeout=2", [](auto& v) { EXPECT_EQ(v.generatortimeout, 2); }},
        {"generatortimeout=0", [](auto& v) { EXPECT_EQ(v.generatortimeout, 0); }},
        {"generatortimeout=-5", [](auto& v) { EXPECT_EQ(v.generatortimeout, 600); }},
        {"generatortimeout=dużo", [](auto& v) { EXPECT_EQ(v.generatortimeout, 600); }},
        {"", [](auto& v) { EXPECT_EQ(v.deliverylanes, 4); }},
        {"deliverylanes=1", [](auto& v) { EXPECT_EQ(v.deliverylanes, 1); }},
        {"deliverylanes=12", [](auto& v) { EXPECT_EQ(v.deliverylanes, 12); }},
        {"deliverylanes=0", [](auto& v) { EXPECT_EQ(v.deliverylanes, 4); }},
        {"deliverylanes=-3", [](auto& v) { EXPECT_EQ(v.deliverylanes, 4); }},
        {"deliverylanes=1000", [](auto& v) { EXPECT_EQ(v.deliverylanes, 64); }},
        {"deliverylanes=kilka", [](auto& v) { EXPECT_EQ(v.deliverylanes, 4); }},
    };
    for (const auto& c : cases) {
        // The trailing databaseip=x also gives every file a database key, so each load takes the
        // success path and the checked value is really the one read from the file.
        WriteIni("[Config]\r\n" + c.line + "\r\ndatabaseip=x\r\n");  // the first line of a key wins
        SCOPED_TRACE(c.line);
        c.check(Loaded());
    }
}

TEST_F(ConfigTest, SaveAndLoadPasswordsOfEveryLength) {
    TConfig config{TConfig::NoLoad{}};
    ConfigValues v;
    v.databaseip = "127.0.0.1";
    v.databaseloc = "/var/lib/firebird/vantor.fdb";
    v.login = "SYSDBA";
    v.pass = "abcdefghijklmnopqrstuvwxy";     // 25 characters
    // The limit of 20 counts characters, not UTF-8 bytes: 15 Polish letters plus "ZAŻÓŁ" make 20,
    // so "ĆGĘŚ" is dropped on load.
    v.smtppass = "zażółćgęśląjaźńZAŻÓŁĆGĘŚ";  // 25 characters, bytes above 127
    v.smtpport = 587;
    v.BalloonTip = false;
    config.SetValues(v);
    config.SaveConfig("config.ini");
    EXPECT_EQ(Log(), (Lines{"L|Zapisywanie pliku konfiguracyjnego config.ini",
                            "S|Plik konfiguracyjny zapisany poprawnie"}));

    struct stat st {};
    ASSERT_EQ(::stat((root_ + "config.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // holds passwords
    // Saving to a new file writes a [config] section with CRLF line ends, with the database keys
    // first in this fixed order, followed by the scrambled password.
    EXPECT_EQ(ReadIni().rfind(
                  "[config]\r\ndatabaseip=127.0.0.1\r\ndatabaseloc=/var/lib/firebird/vantor.fdb\r\n"
                  "login=SYSDBA\r\npass=",
                  0),
              0u);

    const ConfigValues back = Loaded();
    EXPECT_EQ(back.pass, "abcdefghijklmnopqrst");
    EXPECT_EQ(back.smtppass, "zażółćgęśląjaźńZAŻÓŁ");
    EXPECT_EQ(back.smtpport, 587);
    EXPECT_FALSE(back.BalloonTip);
    EXPECT_EQ(back.databaseloc, v.databaseloc);

    // An empty database password comes back as 20 blanks, an empty SMTP
    // password as empty.
    v.pass = "";
    v.smtppass = "  ";
    config.SetValues(v);
    config.SaveConfig("config.ini");
    // The database password is padded to 20 blanks on load, while the SMTP password "  " is
    // trimmed to empty.
    EXPECT_EQ(Loaded().pass, std::string(20, ' '));
    EXPECT_EQ(Loaded().smtppass, "");
    const std::string file = ReadIni();
    const auto at = file.find("\npass=");
    ASSERT_NE(at, std::string::npos);
    // at + 6 skips "\npass=", which is six bytes; the scrambled field is exactly 20 bytes long, so
    // the CRLF starts at at + 26.
    EXPECT_EQ(file.substr(at + 6, 20), ScramblePassword(""));
    EXPECT_EQ(file.substr(at + 26, 2), "\r\n");
}

TEST_F(ConfigTest, SavingKeepsEveryOtherLine) {
    // Here the [config] section already holds an unknown key with a byte that is not UTF-8, and a
    // key in upper case. It also sits between other sections and a comment line.
    const std::string before =
        "; ustawienia serwera\r\n"
        "[inne]\r\n"
        "databaseip=nie ruszać\r\n"
        "\r\n"
        "[config]\r\n"
        "databaseip=stary\r\n"
        "dodatkowy=zostaje \xb9\r\n"
        "SMTPSRV=stary.serwer\r\n"
        "\r\n"
        "[koniec]\r\n"
        "x=1";
    WriteIni(before);
    TConfig config{TConfig::NoLoad{}};
    config.LoadConfig("config.ini");
    ConfigValues v = config.Values();
    v.databaseip = "10.1.1.1";
    v.smtpsrv = "poczta.pl";
    config.SetValues(v);
    config.SaveConfig("config.ini");

    const std::string after = ReadIni();
    // A key that already exists is rewritten in place under its lower-case name. Keys that are
    // missing are added after the section's last line and before its blank line, and the "ERR"
    // defaults are written out as they are.
    const std::string head =
        "; ustawienia serwera\r\n"
        "[inne]\r\n"
        "databaseip=nie ruszać\r\n"
        "\r\n"
        "[config]\r\n"
        "databaseip=10.1.1.1\r\n"
        "dodatkowy=zostaje \xb9\r\n"
        "smtpsrv=poczta.pl\r\n"
        "databaseloc=ERR\r\n"
        "login=ERR\r\n"
        "pass=";
    ASSERT_EQ(after.substr(0, head.size()), head);
    const std::string tail = "\r\n\r\n[koniec]\r\nx=1";
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
    // The order of the remaining keys is not pinned; the test only checks that each is present,
    // with its CRLF neighbours.
    for (const char* key : {"\r\nBalloonTip=1\r\n", "\r\nsmtpport=0\r\n", "\r\nsmtpfrom=\r\n",
                            "\r\nsmtplogin=\r\n", "\r\nsmtppass="}) {
        EXPECT_NE(after.find(key), std::string::npos) << key;
    }
    EXPECT_EQ(Loaded().databaseip, "10.1.1.1");
}

TEST_F(ConfigTest, UnreadableFileKeepsTheValuesInMemory) {
    // A folder in the file's place makes the read fail. The values set earlier must survive, and
    // the error row carries the system's reason.
    fs::create_directory(root_ + "config.ini");  // even root cannot read a folder as a file
    TConfig config{TConfig::NoLoad{}};
    ConfigValues v;
    v.databaseip = "zostaje";
    config.SetValues(v);
    config.LoadConfig("config.ini");
    EXPECT_EQ(config.Values().databaseip, "zostaje");
    const Lines log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("R|TConfig.LoadConfig Błąd wczytywanie pliku config ", 0), 0u) << log[1];
    EXPECT_NE(log[1].find("Is a directory"), std::string::npos) << log[1];

    config.SaveConfig("config.ini");
    const Lines saveLog = Log();
    ASSERT_EQ(saveLog.size(), 2u);
    EXPECT_EQ(saveLog[1].rfind("R|TConfig.SaveConfig Błąd zapisywania pliku config ", 0), 0u)
        << saveLog[1];
}

TEST_F(ConfigTest, UnwritableProgramFolder) {
    // A program folder path running through a file: nothing can be created.
    std::ofstream(root_ + "plik") << "x";
    ::setenv("ZAVUZADA_HOME", (root_ + "plik/").c_str(), 1);
    // Loading, then saving, through a path that runs through a regular file fails both times,
    // giving four rows: start, error, start, error.
    TConfig config;  // loads at creation
    EXPECT_EQ(config.Values().databaseip, "ERR");
    config.SaveConfig("config.ini");
    const Lines log = Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "R|TConfig.LoadConfig Błąd wczytywania pliku config");
    EXPECT_EQ(log[2], "L|Zapisywanie pliku konfiguracyjnego config.ini");
    EXPECT_EQ(log[3].rfind("R|TConfig.SaveConfig Błąd zapisywania pliku config ", 0), 0u) << log[3];
}

TEST_F(ConfigTest, PasswordThatWouldBreakTheLineIsRefusedAndFileKept) {
    WriteIni("[config]\ndatabaseip=x\n");
    TConfig config{TConfig::NoLoad{}};
    ConfigValues v;
    // This byte at position 1 scrambles to a line feed.
    v.pass = std::string(1, static_cast<char>((10 - 1 - ZAVUZADA_PASSWORD_OFFSET) & 0xFF));
    config.SetValues(v);
    config.SaveConfig("config.ini");
    const Lines log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("R|TConfig.SaveConfig Błąd zapisywania pliku config ", 0), 0u);
    EXPECT_EQ(ReadIni(), "[config]\ndatabaseip=x\n");
}

TEST_F(ConfigTest, ReadersNeverSeeHalfReplacedValues) {
    TConfig config{TConfig::NoLoad{}};
    ConfigValues a, b;
    // The two sets differ in length as well as in letter, so a reader that copied half of one set
    // and half of the other would see unequal fields.
    a.databaseip = a.databaseloc = a.login = std::string(200, 'a');
    b.databaseip = b.databaseloc = b.login = std::string(300, 'b');
    config.SetValues(a);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            config.SetValues(i % 2 ? a : b);
        }
        stop = true;
    });
    // Each snapshot must have all three fields equal while the writer keeps swapping the sets, so
    // Values() and SetValues() replace the set as a whole.
    while (!stop) {
        const ConfigValues v = config.Values();
        ASSERT_TRUE(v.databaseip == v.databaseloc && v.databaseloc == v.login);
    }
    writer.join();
}

}  // namespace
}  // namespace zz
