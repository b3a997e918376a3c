// FTP over each TLS level against real FTP peers with and without AUTH TLS
// and with implicit TLS: what is refused, and where the login travels.
#include <algorithm>

#include "base/Error.h"
#include "config/Config.h"
#include "delivery/TExportSenderFtp.h"
#include "tests/delivery/MailFixture.h"
#include "tests/delivery/TlsFixture.h"
#include "tests/support/peers/FtpPeer.h"

namespace zz::delivery_test {
namespace {

// Plain offers no TLS, Explicit answers AUTH TLS on the command connection, and Implicit speaks
// TLS from the first byte.
enum class Server { Plain, Explicit, Implicit };

test::FtpPeerOptions PeerOptions(Server server) {
    test::FtpPeerOptions options{.user = "jan", .password = "tajne"};
    if (server != Server::Plain) {
        options.tls = server == Server::Explicit ? "explicit" : "implicit";
        // Both TLS peers present the server certificate issued by the test authority, which the
        // sender trusts only when given CaFile.
        options.cert = Certificates().Server().cert;
        options.key = Certificates().Server().key;
    }
    return options;
}

struct Case {
    const char* name;
    TlsLevel level;
    Server server;
    bool trustCa;
    // error is matched as a prefix of the thrown text.
    const char* error;  // nullptr: uploaded
    // loginOverTls is whether USER, PASS and STOR must reach the peer inside TLS.
    bool loginOverTls;
};

// None never uses TLS, even when it is offered. May takes TLS when offered without checking the
// certificate, and otherwise goes plain. StartTls needs the offer and a trusted certificate. Tls
// needs a trusted certificate on an implicit-TLS port.
const Case kCases[] = {
    {"none ignores AUTH TLS", TlsLevel::None, Server::Explicit, true, nullptr, false},
    {"may falls back to plain", TlsLevel::May, Server::Plain, false, nullptr, false},
    {"may takes AUTH TLS unchecked", TlsLevel::May, Server::Explicit, false, nullptr, true},
    {"starttls refuses a plain server", TlsLevel::StartTls, Server::Plain, true, kNotOffered,
     false},
    {"starttls refuses an untrusted certificate", TlsLevel::StartTls, Server::Explicit, false,
     kUntrusted, false},
    {"starttls with the authority of cafile", TlsLevel::StartTls, Server::Explicit, true, nullptr,
     true},
    {"tls on the FTPS port", TlsLevel::Tls, Server::Implicit, true, nullptr, true},
    {"tls refuses an untrusted certificate", TlsLevel::Tls, Server::Implicit, false, kUntrusted,
     false},
};

class FtpTlsTest : public DeliveryTest {
protected:
    static bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

TEST_F(FtpTlsTest, EachLevelAgainstEachServer) {
    WriteFile(Dir() + "faktura.txt", "Pozycja 1\r\n");
    const std::vector<std::string> files{"faktura.txt"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::FtpPeer peer(PeerOptions(c.server));
        auto info = NewInfo(Dir());
        SetField(info->JobInfo.FtpHost, "127.0.0.1");
        info->JobInfo.FtpPort = peer.Port();
        SetField(info->JobInfo.FtpUser, "jan");
        SetField(info->JobInfo.FtpPass, "tajne");
        TExportSenderFtp sender(*info);
        sender.SetFiles(&files);
        // An empty CA file means the sender has no authority to trust the peer's certificate.
        sender.SetTls({c.level, c.trustCa ? Certificates().CaFile() : ""});
        std::string error;
        try {
            sender.UploadFiles();
        } catch (const Error& e) {
            error = e.what();
        }
        if (c.error) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            // Every refusal must happen before USER and PASS are sent, so the login never reaches
            // a server that failed the check.
            EXPECT_FALSE(Contains(peer.Commands(), "USER")) << "the login stays at home";
            EXPECT_FALSE(Contains(peer.Commands(), "PASS"));
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(ReadFile(peer.Root() + "faktura.txt"), "Pozycja 1\r\n");
        // USER, PASS and STOR are each seen over TLS exactly when the case expects it, so a plain
        // fallback and a TLS session are told apart.
        EXPECT_EQ(Contains(peer.CommandsOverTls(), "USER jan"), c.loginOverTls);
        EXPECT_EQ(Contains(peer.CommandsOverTls(), "PASS"), c.loginOverTls);
        EXPECT_EQ(Contains(peer.CommandsOverTls(), "STOR faktura.txt"), c.loginOverTls);
        if (c.loginOverTls) {
            // PROT P must be sent whenever the login went over TLS.
            EXPECT_TRUE(Contains(peer.Commands(), "PROT P")) << "the data connection is private";
        }
    }
}

// The TLS level comes from ModuleTls::FromColumns and the authority from the application's
// configuration. A login over TLS proves that both reached the sender.
TEST_F(FtpTlsTest, JobSendTakesTheModuleLevelAndTheConfiguredAuthorities) {
    test::FtpPeer peer(PeerOptions(Server::Explicit));
    WriteFile(Dir() + "a.txt", "A");
    auto info = NewInfo(Dir());
    SetField(info->JobInfo.FtpHost, "127.0.0.1");
    info->JobInfo.FtpPort = peer.Port();
    SetField(info->JobInfo.FtpUser, "jan");
    SetField(info->JobInfo.FtpPass, "tajne");
    test::TempFolder home("zz-home");
    ::setenv("ZAVUZADA_HOME", home.Path().c_str(), 1);
    ConfigValues values;
    values.cafile = Certificates().CaFile();
    AppConfig().SetValues(values);

    SendJobByFtp(*info, ModuleTls::FromColumns("may", "starttls"));

    ReleaseAppConfig();
    ::unsetenv("ZAVUZADA_HOME");
    EXPECT_TRUE(Contains(peer.CommandsOverTls(), "USER jan"));
    EXPECT_EQ(ReadFile(peer.Root() + "a.txt"), "A");
}

}  // namespace
}  // namespace zz::delivery_test
