// The Debian packages through their life in a throwaway root, as dpkg --root
// installs into one (the maintainer scripts run chrooted there): install,
// upgrade while a server runs from the installed tree and delivers jobs,
// remove, purge. No maintainer script fails, the settings and the documents
// waiting for another attempt outlive the upgrade and the removal, and the
// purge lists those documents and leaves nothing of the packages behind.
//
// The root holds hard links of the host's /usr (the programs the scripts
// run), a copy of /etc and the host's package list, so that dependencies are
// met; dpkg only ever replaces files there by renaming, never writes into
// them. Runs as root only (chroot, mknod).
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "tests/programs/ServerFixture.h"
#include "tests/programs/ServerProcess.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/PeerProcess.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kRoot = ZZ_LIFECYCLE_ROOT;  // ends with '/'
const std::string kVersion = ZZ_VERSION;
const std::string kUpgrade = kVersion + ".1";

struct Result {
    int code = -1;
    std::string output;
};

// A shell command with its standard output and error.
Result Shell(const std::string& command) {
    Result result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        result.output += buffer;
    }
    const int status = ::pclose(pipe.release());
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

Result Dpkg(const std::string& arguments) {
    return Shell("dpkg --root=" + kRoot + " " + arguments);
}

// A run of dpkg in which every maintainer script succeeded.
void ExpectClean(const Result& run) {
    EXPECT_EQ(run.code, 0) << run.output;
    for (const char* failure : {"returned error exit status", "dpkg: error", "not empty so not"}) {
        EXPECT_EQ(run.output.find(failure), std::string::npos) << run.output;
    }
}

// The id of name in the root's passwd or group file.
unsigned IdIn(const std::string& file, const std::string& name) {
    std::ifstream in(kRoot + "etc/" + file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) == 0) {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 3; ++i) {
                std::getline(fields, field, ':');
            }
            return static_cast<unsigned>(std::stoul(field));
        }
    }
    return 0;
}

struct Owner {
    unsigned uid;
    unsigned gid;
    unsigned mode;
    bool operator==(const Owner&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owner& o) {
    return out << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Owner OwnerOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return {st.st_uid, st.st_gid, st.st_mode & 07777u};
}

// Every path under the root, relative to it.
std::set<std::string> Tree() {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
        paths.insert(entry.path().string().substr(kRoot.size()));
    }
    return paths;
}

// A package of version kUpgrade made from the built one (the window's
// dependency on the server follows).
std::string Upgraded(const std::string& deb, const std::string& work) {
    const std::string dir = work + fs::path(deb).stem().string();
    const std::string out = dir + "_upgrade.deb";
    EXPECT_EQ(Shell("dpkg-deb -R " + deb + " " + dir).code, 0);
    const std::string control = dir + "/DEBIAN/control";
    std::string text = ReadWholeFile(control);
    // "Version: v" and the window's "zavuzada-server (= v)".
    for (const std::string& from : {"Version: " + kVersion + "\n", "(= " + kVersion + ")"}) {
        if (const auto at = text.find(from); at != std::string::npos) {
            text.replace(at + from.find(kVersion), kVersion.size(), kUpgrade);
        }
    }
    std::ofstream(control) << text;
    EXPECT_EQ(Shell("dpkg-deb -b " + dir + " " + out).code, 0);
    return out;
}

class PackageLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "dpkg --root runs the maintainer scripts chrooted: root only";
        }
        std::error_code ignored;
        fs::remove_all(kRoot, ignored);
        MakeRoot();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(kRoot, ignored);
    }

    static void MakeRoot() {
        fs::create_directories(kRoot);
        ASSERT_EQ(Shell("cp -al /usr " + kRoot + "usr").code, 0)
            << "the root must share /usr's file system";
        for (const char* top : {"bin", "sbin", "lib", "lib32", "lib64", "libx32"}) {
            const fs::path host = fs::path("/") / top;
            if (fs::is_symlink(host)) {
                fs::create_directory_symlink(fs::read_symlink(host), kRoot + top);
            } else if (fs::exists(host)) {
                ASSERT_EQ(Shell("cp -al " + host.string() + " " + kRoot + top).code, 0);
            }
        }
        ASSERT_EQ(Shell("cp -a /etc " + kRoot + "etc").code, 0);
        // What every Debian system has (base-files makes /opt and /var/opt,
        // systemd /var/lib/systemd), and what dpkg keeps its records in.
        for (const char* dir :
             {"dev", "run", "tmp", "opt", "var/opt", "var/log", "var/lib/systemd",
              "var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"}) {
            fs::create_directories(kRoot + dir);
        }
        fs::permissions(kRoot + "tmp", fs::perms::all | fs::perms::sticky_bit);
        ASSERT_EQ(::mknod((kRoot + "dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ::chmod((kRoot + "dev/null").c_str(), 0666);
        fs::copy_file("/var/lib/dpkg/status", kRoot + "var/lib/dpkg/status");
        std::ofstream(kRoot + "var/lib/dpkg/available");
        // The files of the host's packages, for dpkg's check of overwrites;
        // their scripts and triggers stay out.
        ASSERT_EQ(Shell("cp -al /var/lib/dpkg/info/*.list " + kRoot + "var/lib/dpkg/info/").code,
                  0);
    }
};

TEST_F(PackageLifecycleTest, InstallUpgradeWhileRunningRemoveAndPurge) {
    const std::string server =
        std::string(ZZ_DEB_DIR) + "/zavuzada-server_" + kVersion + "_amd64.deb";
    const std::string window = std::string(ZZ_DEB_DIR) + "/zavuzada_" + kVersion + "_amd64.deb";
    ASSERT_TRUE(fs::exists(server)) << "the DebPackage test makes it";
    const bool withWindow = fs::exists(window);
    TempFolder work("zz-lifecycle");
    const std::string packages = server + (withWindow ? " " + window : "");
    const std::string upgrades =
        Upgraded(server, work.Path()) + (withWindow ? " " + Upgraded(window, work.Path()) : "");
    const std::set<std::string> before = Tree();

    // Installed: the service account and the places of the package.
    ExpectClean(Dpkg("-i " + packages));
    const unsigned user = IdIn("passwd", "zavuzada");
    const unsigned group = IdIn("group", "zavuzada");
    ASSERT_NE(user, 0u);
    const std::string config = kRoot + "etc/opt/zavuzada/config.ini";
    const std::string data = kRoot + "var/opt/zavuzada/";
    EXPECT_EQ(OwnerOf(kRoot + "etc/opt/zavuzada"), (Owner{0, group, 0750}));
    EXPECT_EQ(OwnerOf(config), (Owner{0, group, 0640}));
    EXPECT_EQ(OwnerOf(kRoot + "etc/opt/zavuzada/php.ini"), (Owner{0, 0, 0644}));
    EXPECT_EQ(OwnerOf(data), (Owner{user, group, 0750}));
    EXPECT_EQ(OwnerOf(kRoot + "opt/zavuzada"), (Owner{0, 0, 0755}));

    // Settings as root writes them; the packaged server, run from the tree,
    // finds its places by folders.ini.
    HostDatabase db("lifecycle");
    InstallSchema(db);
    SmtpPeer mail;
    SmtpPeer busy({.refuseRecipients = {"czeka@klient.example"}, .refuseCode = 451});
    ConfigValues values = ValuesFor(db, mail.Port());
    values.pass = "";
    WriteConfig(kRoot + "etc/opt/zavuzada/", values);
    TempFolder logs("zz-lifecycle-logs");
    const ServerOptions fromTree{
        {"ZAVUZADA_HOME=", "ZAVUZADA_GENERATOR=", "ZAVUZADA_RETRY_UNIT_MS=60000"}};
    const CommandResult set = RunServerCommand(logs.Path(), {"--set-password", "db"},
                                               HostDatabase::SysdbaPassword() + "\n", fromTree);
    ASSERT_EQ(set.code, 0) << set.output;
    EXPECT_EQ(OwnerOf(config), (Owner{0, group, 0640}));
    const std::string settings = ReadWholeFile(config);

    // One module delivers through the global account, one to a server that
    // asks to try again later: its document waits in RETRY/.
    db.Exec("insert into mat_cfg(parametr, wartosc) values('VEX_RETRY', '3')");
    db.Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg) values(1, 'WZ', "
        "'sample_plugin.so', 'sfEMail', 'odbiorca@klient.example', '', 21, '', '', 'N', 'kmOdb', "
        "'Dokument <DOKSYMBOL>', '')");
    db.Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg, smtp_dedicated, smtp_host, "
        "smtp_port, smtp_email, smtp_tls) values(2, 'FV', 'sample_plugin.so', 'sfEMail', "
        "'czeka@klient.example', '', 21, '', '', 'N', 'kmOdb', '', '', 'T', '127.0.0.1', " +
        std::to_string(busy.Port()) + ", 'serwer@hurtpol.example', 'none')");
    db.Exec("execute procedure prc_vex_dokinsert('FV 7/2026', 2)");
    const std::string waiting = db.Scalar("select max(jobid) from vex_job");
    const auto queue = [&db](int count) {
        for (int i = 0; i < count; ++i) {
            db.Exec("execute procedure prc_vex_dokinsert('WZ 1/2026', 1)");
        }
    };
    const auto sent = [&db] {
        return db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
    };
    queue(20);

    // As the service runs it: its account, and its lock in the working data.
    ServerOptions asService = fromTree;
    asService.environment.push_back("ZAVUZADA_LOCK_DIR=");
    asService.user = user;
    asService.group = group;
    ServerProcess running(logs.Path(), "tree", {}, "", asService);
    const std::string kept = data + "RETRY/" + waiting + "/";
    ASSERT_TRUE(
        WaitUntil([&] { return fs::exists(kept) && !fs::is_empty(kept) && sent() >= 5; }, 60s))
        << running.Output();
    const std::string document = fs::directory_iterator(kept)->path().string();

    // Upgraded while it delivers; it goes on delivering.
    queue(20);
    ExpectClean(Dpkg("-i " + upgrades));
    EXPECT_NE(Dpkg("-s zavuzada-server").output.find("Version: " + kUpgrade), std::string::npos);
    EXPECT_EQ(ReadWholeFile(config), settings);
    EXPECT_EQ(OwnerOf(config), (Owner{0, group, 0640}));
    EXPECT_TRUE(fs::exists(document));
    ASSERT_TRUE(WaitUntil([&] { return sent() == 40; }, 120s)) << running.Output();
    running.Signal(SIGTERM);
    EXPECT_EQ(running.Wait(60s), std::optional<int>(0)) << running.Output();

    // Removed: settings and waiting documents stay.
    ExpectClean(Dpkg("-r " + std::string(withWindow ? "zavuzada " : "") + "zavuzada-server"));
    EXPECT_FALSE(fs::exists(kRoot + "opt/zavuzada/zavuzada-server"));
    EXPECT_EQ(ReadWholeFile(config), settings);
    EXPECT_TRUE(fs::exists(document));

    // Purged: the waiting documents are named, then nothing is left but the
    // service account and the records of dpkg, adduser and deb-systemd-helper.
    const Result purge = Dpkg("-P zavuzada-server");
    ExpectClean(purge);
    EXPECT_NE(purge.output.find("zavuzada-server: warning: deleting documents that waited for "
                                "another delivery attempt:\n" +
                                document.substr(kRoot.size() - 1) + "\n"),
              std::string::npos)
        << purge.output;
    std::vector<std::string> left;
    const std::regex records(
        "(var/lib/dpkg|var/log|var/lib/systemd/deb-systemd-helper-[a-z]+)(/.*)?|run/adduser|"
        "etc/(passwd|group|shadow|gshadow)-?");
    for (const std::string& path : Tree()) {
        if (!before.contains(path) && !std::regex_match(path, records)) {
            left.push_back(path);
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
}  // namespace zz::test
