// The login checks of the senders against the real peers: the dialogue of a
// delivery up to its login (TLS at its level included), then QUIT; no mail
// and no file goes out, and a refusal reads as the delivery would report it.
#include <algorithm>

#include "base/Error.h"
#include "config/Config.h"
#include "delivery/TExportSenderFtp.h"
#include "delivery/TExportSenderMail.h"
#include "tests/delivery/MailFixture.h"
#include "tests/delivery/TlsFixture.h"
#include "tests/support/common/ExpectError.h"
#include "tests/support/peers/FtpPeer.h"

namespace zz::delivery_test {
namespace {

constexpr char kUser[] = "jan";
// The password holds '#' and a non-ASCII letter, so it must reach the peer exactly as written.
constexpr char kPassword[] = "Tajne#Hasło";

// Prefix test on each recorded command.
bool Has(const std::vector<std::string>& commands, const std::string& start) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const std::string& c) { return c.rfind(start, 0) == 0; });
}

class LoginCheckTest : public DeliveryTest {
protected:
    // The global account (with the module's fields left empty) checked as
    // the job engine would send through it.
    static void CheckGlobal(const ConfigValues& globals) {
        // The folder does not exist, yet the success cases must pass, so the check must not read
        // the job's folder.
        auto info = NewInfo("/nonexistent/");
        TExportSenderMail sender(globals);
        sender.PrepareMessage(*info);
        sender.CheckLogin();
    }
};

TEST_F(LoginCheckTest, SmtpLoginGoesAsFarAsDeliveryLogsIn) {
    const auto& certs = Certificates();
    const struct {
        const char* what;
        test::SmtpPeerOptions peer;
        TlsLevel level;
        const char* password;
        const char* from;
        const char* error;  // nullptr: the login succeeds
        // triesLogin is whether AUTH LOGIN must reach the peer.
        bool triesLogin;
    } cases[] = {
        {"right password",
         {.auth = "LOGIN", .user = kUser, .password = kPassword},
         TlsLevel::May,
         kPassword,
         "biuro@firma.pl",
         nullptr,
         true},
        {"wrong password",
         {.auth = "LOGIN", .user = kUser, .password = kPassword},
         TlsLevel::May,
         "zle",
         "biuro@firma.pl",
         "Authentication credentials invalid",
         true},
        {"STARTTLS before the login",
         {.auth = "LOGIN",
          .user = kUser,
          .password = kPassword,
          .tls = "starttls",
          .cert = certs.Server().cert,
          .key = certs.Server().key},
         TlsLevel::StartTls,
         kPassword,
         "biuro@firma.pl",
         nullptr,
         true},
        {"a level the server cannot give",
         {.auth = "LOGIN", .user = kUser, .password = kPassword},
         TlsLevel::StartTls,
         kPassword,
         "biuro@firma.pl",
         kNotOffered,
         false},
        {"no LOGIN offered: delivery goes without logging in",
         {.auth = "PLAIN", .user = kUser, .password = kPassword},
         TlsLevel::May,
         kPassword,
         "biuro@firma.pl",
         nullptr,
         false},
        {"no sender address",
         {.auth = "LOGIN", .user = kUser, .password = kPassword},
         TlsLevel::May,
         kPassword,
         " ",
         "Błąd podczas wysyłania maila, nie podano adresu nadawcy wiadomości",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::SmtpPeer peer(c.peer);
        // Every case sends through the global account: peer port, sender address, user and
        // password.
        ConfigValues globals = Globals(peer.Port(), c.from, kUser, c.password);
        globals.smtptls = c.level;
        globals.cafile = certs.CaFile();
        if (c.error == nullptr) {
            // ErrorOf gives "(no error)" when the call throws nothing.
            EXPECT_EQ(test::ErrorOf([&] { CheckGlobal(globals); }), "(no error)");
        } else {
            EXPECT_ZZ_ERROR_HAS(CheckGlobal(globals), c.error);
        }
        const auto commands = peer.Commands();
        // The login is tried only where the check gets that far. A level the server cannot give,
        // and a blank sender address, both fail before AUTH LOGIN. A server offering only PLAIN
        // gets no login and no error.
        EXPECT_EQ(Has(commands, "AUTH LOGIN " + std::string(kUser)), c.triesLogin) << c.what;
        // The check ends at the login: no MAIL FROM and no message in any case.
        EXPECT_FALSE(Has(commands, "MAIL FROM:"));
        EXPECT_TRUE(peer.Messages().empty());
        // Under StartTls, a login must travel inside TLS.
        if (c.level == TlsLevel::StartTls && c.triesLogin) {
            EXPECT_TRUE(Has(peer.CommandsOverTls(), "AUTH LOGIN"));
        }
    }
    // Nobody at the address: the connection's own failure.
    EXPECT_ZZ_ERROR_HAS(CheckGlobal(Globals(ClosedPort())), "Couldn't connect to server");
}

// A module with a server of its own is checked with its own login and
// sender, whatever the global account says.
TEST_F(LoginCheckTest, ModuleServerIsCheckedWithTheModuleLogin) {
    // The globals point at a closed port with an empty sender. A successful check therefore proves
    // that the module's server, login and sender were used.
    test::SmtpPeer peer({.auth = "LOGIN", .user = kUser, .password = kPassword});
    auto info = NewInfo("/nonexistent/");
    UseModuleServer(info->JobInfo, peer.Port(), kUser, kPassword);
    TExportSenderMail sender(Globals(ClosedPort(), ""));
    // Both levels are None, so the module's server is reached without TLS.
    sender.PrepareMessage(*info, {TlsLevel::None, TlsLevel::None});
    EXPECT_EQ(test::ErrorOf([&] { sender.CheckLogin(); }), "(no error)");
    EXPECT_TRUE(Has(peer.Commands(), "AUTH LOGIN jan"));
}

TEST_F(LoginCheckTest, FtpLoginGoesAsFarAsDeliveryLogsIn) {
    const auto& certs = Certificates();
    const struct {
        const char* what;
        test::FtpPeerOptions peer;
        TlsLevel level;
        const char* password;
        const char* error;  // nullptr: the login succeeds
    } cases[] = {
        {"right password", {.user = kUser, .password = "tajne"}, TlsLevel::None, "tajne", nullptr},
        {"wrong password",
         {.user = kUser, .password = "tajne"},
         TlsLevel::None,
         "zle",
         "Authentication failed."},
        {"AUTH TLS before the login",
         {.user = kUser,
          .password = "tajne",
          .tls = "explicit",
          .cert = certs.Server().cert,
          .key = certs.Server().key},
         TlsLevel::StartTls,
         "tajne",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::FtpPeer peer(c.peer);
        auto info = NewInfo(Dir());
        SetField(info->JobInfo.FtpHost, "127.0.0.1");
        info->JobInfo.FtpPort = peer.Port();
        SetField(info->JobInfo.FtpUser, kUser);
        SetField(info->JobInfo.FtpPass, c.password);
        // The sender gets the case's level in its constructor and again, with the test authority,
        // through SetTls.
        TExportSenderFtp sender(*info, {TlsLevel::None, c.level});
        sender.SetTls({c.level, certs.CaFile()});
        if (c.error == nullptr) {
            EXPECT_EQ(test::ErrorOf([&] { sender.CheckLogin(); }), "(no error)");
        } else {
            EXPECT_ZZ_ERROR_HAS(sender.CheckLogin(), c.error);
        }
        const auto commands = peer.Commands();
        // PASS is sent even with a wrong password, while STOR and PASV never are: the check stops
        // after the login, before any data connection.
        EXPECT_TRUE(Has(commands, "PASS")) << c.what;
        EXPECT_FALSE(Has(commands, "STOR"));
        EXPECT_FALSE(Has(commands, "PASV"));
        // Under StartTls, the password must go inside TLS.
        if (c.level == TlsLevel::StartTls) {
            EXPECT_TRUE(Has(peer.CommandsOverTls(), "PASS"));
        }
    }
}

}  // namespace
}  // namespace zz::delivery_test
