// The kind every delivery failure carries: the same job may well go through
// later (no server listening, a 4xx reply) or will not (a 5xx reply, a refused
// login, an untrusted certificate, a local file). The texts stay as they were.
#include <functional>

#include "base/Error.h"
#include "delivery/DeliveryError.h"
#include "delivery/TExportSenderFtp.h"
#include "delivery/TExportSenderMail.h"
#include "tests/delivery/MailFixture.h"
#include "tests/delivery/TlsFixture.h"
#include "tests/support/peers/FtpPeer.h"

namespace zz::delivery_test {
namespace {

// Every mail failure message begins with this text; MailFailures matches what follows it.
constexpr char kPrefix[] = "Błąd podczas wysyłania maila, ";

enum class Kind { Transient, Permanent, Plain };  // Plain: a zz::Error of no delivery kind

// The defaults are what Attempt returns when nothing is thrown, so a case that expected a failure
// shows "(no error)" in its message.
struct Outcome {
    Kind kind = Kind::Plain;
    std::string message = "(no error)";
};

// Sorts what work throws: a DeliveryError by its Transient() flag, any other zz::Error as Plain.
// Any other exception leaves the function and fails the test.
Outcome Attempt(const std::function<void()>& work) {
    try {
        work();
    } catch (const DeliveryError& e) {
        return {e.Transient() ? Kind::Transient : Kind::Permanent, e.what()};
    } catch (const Error& e) {
        return {Kind::Plain, e.what()};
    }
    return {};
}

class FailureKindTest : public DeliveryTest {
protected:
    // Every test starts with the one-line file a.txt in the job's folder and a job whose mail and
    // FTP fields are filled. Ftp sets the FTP port on each attempt.
    void SetUp() override {
        DeliveryTest::SetUp();
        WriteFile(Dir() + "a.txt", "tekst");
        info_ = NewInfo(Dir());
        TJobInfo& job = info_->JobInfo;
        SetField(job.Email, "odbiorca@example.pl");
        SetField(job.EmailSubject, "Dokumenty");
        SetField(job.FtpHost, "127.0.0.1");
        SetField(job.FtpUser, "jan");
        SetField(job.FtpPass, "tajne");
    }
    // Follows the mail sender's order of calls: PrepareMessage from the job, AddAttachment, then
    // SendMessage.
    Outcome Mail(const ConfigValues& globals) {
        return Attempt([&] {
            TExportSenderMail sender(globals);
            sender.PrepareMessage(*info_);
            sender.AddAttachment(Dir() + "a.txt");
            sender.SendMessage();
        });
    }
    // The port is written into the job before SendJobByFtp reads it.
    Outcome Ftp(int port) {
        info_->JobInfo.FtpPort = port;
        return Attempt([&] { SendJobByFtp(*info_); });
    }
    std::unique_ptr<TGenerateInfo> info_;
};

struct MailCase {
    const char* name;
    test::SmtpPeerOptions peer;
    // When this is set, no peer is started and the case uses the port from ClosedPort.
    bool closed;  // nobody listens on the port
    std::string login;
    std::string password;
    bool untrustedTls;
    Kind kind;
    std::string message;  // after kPrefix; "" when only the kind is checked
};

TEST_F(FailureKindTest, MailFailures) {
    const std::string rcpt = "odbiorca@example.pl";
    const test::SmtpPeerOptions plain{};
    test::SmtpPeerOptions login{.auth = "LOGIN", .user = "jan", .password = "tajne"};
    test::SmtpPeerOptions tls{};
    tls.tls = "starttls";
    tls.cert = Certificates().Server().cert;
    tls.key = Certificates().Server().key;
    // A refused connection and a 4xx reply must come out Transient. A 5xx reply, a refused login
    // and an untrusted certificate must come out Permanent.
    const std::vector<MailCase> cases = {
        {"nobody listening", plain, true, "", "", false, Kind::Transient, ""},
        {"recipient deferred with 451",
         {.refuseRecipients = {rcpt}, .refuseCode = 451},
         false,
         "",
         "",
         false,
         Kind::Transient,
         "4.1.1 Odbiorca odrzucony: " + rcpt},
        {"recipient refused with 550",
         {.refuseRecipients = {rcpt}},
         false,
         "",
         "",
         false,
         Kind::Permanent,
         "5.1.1 Odbiorca odrzucony: " + rcpt},
        {"login refused", login, false, "jan", "zle", false, Kind::Permanent, ""},
        {"untrusted certificate", tls, false, "", "", true, Kind::Permanent, kUntrusted},
    };
    for (const MailCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::SmtpPeer> peer;
        // peer stays null for a closed case, so the next line calls peer->Port() only when a peer
        // was started.
        if (!c.closed)
            peer = std::make_unique<test::SmtpPeer>(c.peer);
        ConfigValues globals =
            Globals(c.closed ? ClosedPort() : peer->Port(), "biuro@firma.pl", c.login, c.password);
        // Only the certificate case raises the level to StartTls, so the sender must check the
        // peer's certificate before any mail goes out.
        if (c.untrustedTls)
            globals.smtptls = TlsLevel::StartTls;
        const Outcome outcome = Mail(globals);
        EXPECT_EQ(outcome.kind, c.kind) << outcome.message;
        // rfind at position 0 is a prefix test. For a case with an empty message, only kPrefix
        // itself is checked.
        EXPECT_EQ(outcome.message.rfind(kPrefix + c.message, 0), 0u) << outcome.message;
        if (peer) {
            // Whatever the failure, the peer must have received no message.
            EXPECT_TRUE(peer->Messages().empty());
        }
    }
}

TEST_F(FailureKindTest, FtpFailures) {
    struct Case {
        const char* name;
        test::FtpPeerOptions peer;
        bool closed;
        Kind kind;
        std::string message;  // "" when only the kind is checked
    };
    // A 452 and a 550 on STOR carry the same text, so only the kind tells the deferred case from
    // the refused one.
    const std::vector<Case> cases = {
        {"nobody listening", {}, true, Kind::Transient, ""},
        {"store deferred with 452",
         {.user = "jan", .password = "tajne", .refuseStor = {"a.txt"}, .refuseCode = 452},
         false,
         Kind::Transient,
         "Brak prawa zapisu pliku."},
        {"store refused with 550",
         {.user = "jan", .password = "tajne", .refuseStor = {"a.txt"}},
         false,
         Kind::Permanent,
         "Brak prawa zapisu pliku."},
        {"login refused",
         {.user = "jan", .password = "inne"},
         false,
         Kind::Permanent,
         "Authentication failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::FtpPeer> peer;
        if (!c.closed)
            peer = std::make_unique<test::FtpPeer>(c.peer);
        const Outcome outcome = Ftp(c.closed ? ClosedPort() : peer->Port());
        EXPECT_EQ(outcome.kind, c.kind) << outcome.message;
        if (!c.message.empty()) {
            EXPECT_EQ(outcome.message, c.message);
        } else {
            // With no text to compare, this still proves that something was thrown.
            EXPECT_NE(outcome.message, "(no error)");
        }
    }
}

// An unreadable local file must surface as a plain Error that names the file, carrying no
// Transient flag at all.
TEST_F(FailureKindTest, LocalFileThatCannotBeReadHasNoDeliveryKind) {
    test::FtpPeer peer({.user = "jan", .password = "tajne"});
    info_->JobInfo.FtpPort = peer.Port();
    const std::vector<std::string> missing{"nie-ma.txt"};
    TExportSenderFtp sender(*info_);
    // SetFiles gets the list's address, so the list is declared before the sender and lives
    // through UploadFiles.
    sender.SetFiles(&missing);
    const Outcome outcome = Attempt([&] { sender.UploadFiles(); });
    EXPECT_EQ(outcome.kind, Kind::Plain);
    EXPECT_NE(outcome.message.find("nie-ma.txt"), std::string::npos) << outcome.message;
}

}  // namespace
}  // namespace zz::delivery_test
