// Mail over each TLS level against real SMTP peers with and without STARTTLS,
// with a STARTTLS whose handshake breaks, and with implicit TLS: what is
// refused, what falls back to plain, where the login travels and which rows
// say so.
#include <algorithm>

#include "base/Error.h"
#include "config/Config.h"
#include "delivery/TExportSenderMail.h"
#include "tests/delivery/MailFixture.h"
#include "tests/delivery/TlsFixture.h"

namespace zz::delivery_test {
namespace {

// Same error prefix as the plain mail tests; rfind at position 0 checks that errors begin with it.
constexpr char kPrefix[] = "Błąd podczas wysyłania maila, ";
// Every peer built by PeerOptions requires AUTH LOGIN with this user and password, which the
// client sends too.
constexpr char kUser[] = "jan";
constexpr char kPassword[] = "Tajne#Hasło";

// The server kinds that each TLS level is tried against.
enum class Server { Plain, StartTls, StartTlsWrongName, StartTlsBroken, Implicit };

// Plain offers no TLS; the STARTTLS kinds get the test authority's server certificate or one
// issued for another host name; the broken kind sets no certificate; Implicit speaks TLS from the
// start of the connection.
test::SmtpPeerOptions PeerOptions(Server server) {
    test::SmtpPeerOptions options{.auth = "LOGIN", .user = kUser, .password = kPassword};
    const auto& certs = Certificates();
    switch (server) {
        case Server::Plain:
            break;
        case Server::StartTls:
            options.tls = "starttls";
            options.cert = certs.Server().cert;
            options.key = certs.Server().key;
            break;
        case Server::StartTlsWrongName:
            options.tls = "starttls";
            options.cert = certs.WrongName().cert;
            options.key = certs.WrongName().key;
            break;
        case Server::StartTlsBroken:
            options.tls = "starttls-broken";
            break;
        case Server::Implicit:
            options.tls = "implicit";
            options.cert = certs.Server().cert;
            options.key = certs.Server().key;
            break;
    }
    return options;
}

struct Case {
    const char* name;
    TlsLevel level;
    Server server;
    bool trustCa;               // the test authority given as cafile
    const char* error;          // nullptr: delivered
    // Also decides whether DATA is expected on the TLS side.
    bool loginOverTls;          // when delivered
    bool fallsBack = false;     // a row says the mail goes without TLS after the handshake failed
    bool loginInClear = false;  // a row says the password went in plain text
};

// Rows are positional, in field order; e.g. "may takes STARTTLS unchecked" has trustCa false yet
// delivers with the login over TLS, so level May is expected to skip the certificate check. Every
// row that delivers without TLS expects the clear-text login row.
const Case kCases[] = {
    {"none ignores STARTTLS", TlsLevel::None, Server::StartTls, true, nullptr, false, false, true},
    {"may falls back to plain", TlsLevel::May, Server::Plain, false, nullptr, false, false, true},
    {"may falls back to plain after a failed handshake", TlsLevel::May, Server::StartTlsBroken,
     false, nullptr, false, true, true},
    {"may takes STARTTLS unchecked", TlsLevel::May, Server::StartTls, false, nullptr, true},
    {"starttls refuses a plain server", TlsLevel::StartTls, Server::Plain, true, kNotOffered,
     false},
    {"starttls refuses an untrusted certificate", TlsLevel::StartTls, Server::StartTls, false,
     kUntrusted, false},
    {"starttls refuses another host's certificate", TlsLevel::StartTls, Server::StartTlsWrongName,
     true, kUntrusted, false},
    {"starttls never falls back after a failed handshake", TlsLevel::StartTls,
     Server::StartTlsBroken, true, kHandshake, false},
    {"starttls with the authority of cafile", TlsLevel::StartTls, Server::StartTls, true, nullptr,
     true},
    {"tls on the SMTPS port", TlsLevel::Tls, Server::Implicit, true, nullptr, true},
    {"tls refuses an untrusted certificate", TlsLevel::Tls, Server::Implicit, false, kUntrusted,
     false},
    {"tls refuses a plain server", TlsLevel::Tls, Server::Plain, true, kHandshake, false},
};

class MailTlsTest : public DeliveryTest {
protected:
    void SetUp() override {
        DeliveryTest::SetUp();
        info_ = NewInfo(Dir());
        SetField(info_->JobInfo.Email, "odbiorca@example.pl");
        SetField(info_->JobInfo.EmailSubject, "Dokumenty");
        SetField(info_->JobInfo.EmailMsg, "W załączeniu dokumenty.");
        WriteFile(Dir() + "faktura.txt", "Pozycja 1");
    }
    // An empty ModuleTls leaves the module's level unset for sends through the global account.
    std::string Send(const ConfigValues& globals, const ModuleTls& module = {}) {
        try {
            TExportSenderMail sender(globals);
            sender.PrepareMessage(*info_, module);
            sender.AddAttachment(Dir() + "faktura.txt");
            sender.SendMessage();
            return "";
        } catch (const Error& e) {
            return e.what();
        }
    }
    // True when any line begins with prefix.
    static bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    // The case through the global account, or through the module's own server.
    void Check(const Case& c, bool dedicated) {
        // Labels failures with the row's name and the account used, since both tests run the same
        // table.
        SCOPED_TRACE(std::string(c.name) + (dedicated ? " (module)" : " (config.ini)"));
        test::SmtpPeer peer(PeerOptions(c.server));
        ConfigValues globals = Globals(peer.Port(), "biuro@firma.pl", kUser, kPassword);
        globals.cafile = c.trustCa ? Certificates().CaFile() : "";
        ModuleTls module;
        if (dedicated) {
            UseModuleServer(info_->JobInfo, peer.Port(), kUser, kPassword);
            // The global account gets a closed port and level None, so a success can only come
            // from the module's server at the module's level.
            globals.smtpport = ClosedPort();
            globals.smtptls = TlsLevel::None;
            module.smtp = c.level;
        } else {
            info_->JobInfo.SmtpDedicated = 0;
            globals.smtptls = c.level;
        }
        // Cleared so rows from earlier cases in the loop do not count.
        EventLog::Instance().Clear();
        const std::string error = Send(globals, module);
        const auto mails = peer.Messages();
        const std::string where = "L Serwer SMTP 127.0.0.1:" + std::to_string(peer.Port()) + ": ";
        EXPECT_EQ(Contains(LogLines(), where + kHandshake), c.fallsBack) << AllLog();
        EXPECT_EQ(Contains(LogLines(), where + "logowanie użytkownika jan bez szyfrowania, hasło "
                                               "przesłane otwartym tekstem"),
                  c.loginInClear)
            << AllLog();
        if (c.error) {
            EXPECT_EQ(error.rfind(std::string(kPrefix) + c.error, 0), 0u) << error;
            EXPECT_TRUE(mails.empty());
            // Nothing of the login reaches a server that was not trusted.
            EXPECT_FALSE(Contains(peer.Commands(), "AUTH"));
            return;
        }
        ASSERT_EQ(error, "");
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].authUser, kUser);
        EXPECT_EQ(mails[0].authOverTls, c.loginOverTls);
        // The login and the message body must both travel inside TLS exactly when the row says
        // loginOverTls.
        EXPECT_EQ(Contains(peer.CommandsOverTls(), "AUTH LOGIN"), c.loginOverTls);
        EXPECT_EQ(Contains(peer.CommandsOverTls(), "DATA"), c.loginOverTls);
        EXPECT_EQ(test::ParseMail(mails[0].emlPath).attachments.size(), 1u);
    }
    std::unique_ptr<TGenerateInfo> info_;
};

TEST_F(MailTlsTest, EachLevelAgainstEachServerThroughTheGlobalAccount) {
    for (const Case& c : kCases)
        Check(c, false);
}

TEST_F(MailTlsTest, ModuleServerUsesTheModuleLevel) {
    for (const Case& c : kCases)
        Check(c, true);
}

// Reads smtptls and cafile from a config.ini under ZAVUZADA_HOME, then checks the defaults, an
// unknown level and a save and reload round trip.
TEST_F(MailTlsTest, ConfigIniGivesLevelAndAuthoritiesOfTheGlobalAccount) {
    test::SmtpPeer peer(PeerOptions(Server::StartTls));
    test::TempFolder home("zz-home");
    ::setenv("ZAVUZADA_HOME", home.Path().c_str(), 1);
    // A relative cafile is taken from the program folder.
    WriteFile(home.Path() + "zaufane.pem", ReadFile(Certificates().CaFile()));
    WriteFile(home.Path() + "config.ini",
              "[config]\r\nsmtpsrv=127.0.0.1\r\nsmtpport=" + std::to_string(peer.Port()) +
                  "\r\nsmtpfrom=biuro@firma.pl\r\nsmtplogin=jan\r\nsmtptls=STARTTLS\r\n"
                  "cafile=zaufane.pem\r\n");
    TConfig config{TConfig::NoLoad{}};
    config.LoadConfig("config.ini");
    ConfigValues values = config.Values();
    EXPECT_EQ(values.smtptls, TlsLevel::StartTls);
    // The password is not in the file, so it is set before sending.
    values.smtppass = kPassword;
    EXPECT_EQ(Send(values), "");
    ASSERT_EQ(peer.Messages().size(), 1u);
    EXPECT_TRUE(peer.Messages()[0].authOverTls);

    // Missing: "may"; unknown: "starttls" with an error line, never plain.
    WriteFile(home.Path() + "config.ini", "[config]\r\ndatabaseip=x\r\n");
    config.LoadConfig("config.ini");
    // Without a smtptls line the level is expected to be May and cafile empty.
    EXPECT_EQ(config.Values().smtptls, TlsLevel::May);
    EXPECT_EQ(config.Values().cafile, "");
    WriteFile(home.Path() + "config.ini", "[config]\r\ndatabaseip=x\r\nsmtptls=ssl\r\n");
    config.LoadConfig("config.ini");
    // An unknown level is expected to become StartTls and to log an R row naming the value.
    EXPECT_EQ(config.Values().smtptls, TlsLevel::StartTls);
    EXPECT_NE(AllLog().find("R TConfig.LoadConfig Nieznany poziom szyfrowania smtptls=[ssl], "
                            "przyjęto starttls"),
              std::string::npos)
        << AllLog();

    // Saved and read back.
    values.cafile = "/etc/zavuzada/ca.pem";
    values.smtptls = TlsLevel::Tls;
    // The changed values are saved and read back to show both fields survive a round trip.
    config.SetValues(values);
    config.SaveConfig("config.ini");
    config.LoadConfig("config.ini");
    EXPECT_EQ(config.Values().smtptls, TlsLevel::Tls);
    EXPECT_EQ(config.Values().cafile, "/etc/zavuzada/ca.pem");
    ::unsetenv("ZAVUZADA_HOME");
}

TEST_F(MailTlsTest, UnreadableCafileNamesTheFile) {
    test::SmtpPeer peer(PeerOptions(Server::StartTls));
    ConfigValues globals = Globals(peer.Port());
    globals.smtptls = TlsLevel::StartTls;
    globals.cafile = Dir() + "brak.pem";
    // A missing cafile must fail with an error naming its path.
    EXPECT_EQ(Send(globals), std::string(kPrefix) +
                                 "Nie można odczytać pliku zaufanych certyfikatów (cafile) " +
                                 Dir() + "brak.pem");
    WriteFile(Dir() + "pusty.pem", "to nie jest certyfikat");
    globals.cafile = Dir() + "pusty.pem";
    // A file without a PEM certificate gives a different error, and neither attempt sends any
    // mail.
    EXPECT_NE(Send(globals).find("nie zawiera certyfikatu w formacie PEM"), std::string::npos);
    EXPECT_TRUE(peer.Messages().empty());
}

}  // namespace
}  // namespace zz::delivery_test
