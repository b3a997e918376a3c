/*
 * Runs end-to-end tests that drive TExportSenderMail against a local SmtpPeer and check what the
 * peer received: the SMTP envelope and commands, and the message parsed back from its saved .eml
 * file. Each test starts from the MailTest fixture, whose SetUp fills a recipient, subject and
 * body. Send follows the job engine's order: construct the sender with global config values, call
 * PrepareMessage from the job, call AddAttachment for each file listed in the job folder, then
 * call SendMessage. Send turns a thrown Error into its text, so a test asserts "" for success or
 * matches the error against kPrefix.
 */
#include <chrono>

#include "base/Error.h"
#include "base/WorkDirs.h"
#include "delivery/PackFolder.h"
#include "delivery/TExportSenderMail.h"
#include "tests/delivery/MailFixture.h"

namespace zz::delivery_test {
namespace {

// Each failure text checked here begins with this prefix; rfind(kPrefix, 0) == 0 holds only when
// the error starts with it.
constexpr char kPrefix[] = "Błąd podczas wysyłania maila, ";

// The text's lines with LF ends and no final line break.
std::string Lines(std::string text) {
    // Dropping every CR turns CRLF into LF, so a body parsed back with either line end compares
    // equal to an LF literal.
    std::erase(text, '\r');
    // Strips all trailing LFs, e.g. "a\r\nb\r\n\r\n" becomes "a\nb".
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Each test owns one job description, info_, which SetUp builds over the fixture's folder and
// which tests edit between sends.
class MailTest : public DeliveryTest {
protected:
    // Each test starts from one recipient, a subject and a body; tests override these fields
    // before calling Send.
    void SetUp() override {
        DeliveryTest::SetUp();
        info_ = NewInfo(Dir());
        SetField(info_->JobInfo.Email, "odbiorca@example.pl");
        SetField(info_->JobInfo.EmailSubject, "Dokumenty");
        SetField(info_->JobInfo.EmailMsg, "W załączeniu dokumenty.");
    }
    // Sends the job's folder as the job engine does; returns the error text or "".
    std::string Send(const ConfigValues& globals) {
        try {
            TExportSenderMail sender(globals);
            sender.PrepareMessage(*info_);
            // Attachments are added in ListFiles order, the same order the tests later compare
            // attachment names against.
            for (const auto& name : ListFiles(Dir(), "*"))
                sender.AddAttachment(Dir() + name);
            sender.SendMessage();
            return "";
        } catch (const Error& e) {
            return e.what();
        }
    }
    std::unique_ptr<TGenerateInfo> info_;
};

// Checks placeholder substitution in the subject and body, address lists with display names,
// windows-1250 text, and attachments that must survive byte for byte.
TEST_F(MailTest, MessageParsesBackWithAddressesTextsAndAttachments) {
    test::SmtpPeer peer;
    TJobInfo& job = info_->JobInfo;
    SetField(job.Email, "Jan Łęcki <jan@odbiorca.pl>, zamowienia@odbiorca.pl");
    SetField(job.EmailSubject, "Dokumenty od firmy <frmlogo>: <DOKSYMBOL>, <DOKSYMBOL>");
    SetField(job.EmailMsg,
             "Szanowni Państwo,\r\nw załączeniu <DOKSYMBOL> z <DOKDATA>.\r\n<FRMNAZWA>");
    SetField(job.FrmLogo, "Zakład Łódź");
    SetField(job.FrmNazwa, "Żółć <KONNAZWA>");
    SetField(job.KonNazwa, "Gęś S.A.");
    SetField(info_->ExDok.Oew.Dokument, "FV/12/2024");
    info_->ExDok.Oew.Data = 45322;
    // The binary ends in CRLF, dot, CRLF plus a NUL, which is SMTP's end-of-data sequence; it
    // arrives intact only if the body is encoded rather than sent raw. The length argument 9 keeps
    // the embedded NUL.
    const std::string binary = NoiseBytes(3000, 1) + std::string("\r\n.\r\n\0end", 9);
    // A text attachment that has a line holding only a dot and ends in a bare LF.
    WriteFile(Dir() + "faktura.txt", "Pozycja 1\r\n.\r\nŁódź\n");
    WriteFile(Dir() + "dane.bin", binary);
    // A file name with non-ASCII letters and a space, which must come back unchanged.
    WriteFile(Dir() + "zamówienie ąę.xml", "<x/>");

    ASSERT_EQ(Send(Globals(peer.Port())), "");

    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mailFrom, "biuro@firma.pl");
    EXPECT_EQ(mails[0].rcptTo,
              (std::vector<std::string>{"jan@odbiorca.pl", "zamowienia@odbiorca.pl"}));
    // No login is configured, so no AUTH is expected.
    EXPECT_EQ(mails[0].authMechanism, "");

    // SMTP wants CRLF line ends only; a bare LF is refused by strict servers.
    const std::string& raw = mails[0].data;
    // Every LF must follow a CR; the message names the offset of the first that does not.
    for (std::size_t i = 0; i < raw.size(); ++i)
        ASSERT_TRUE(raw[i] != '\n' || (i > 0 && raw[i - 1] == '\r')) << "bare LF at " << i;

    auto parsed = test::ParseMail(mails[0].emlPath);
    ASSERT_EQ(parsed.from.size(), 1u);
    EXPECT_EQ(parsed.from[0].address, "biuro@firma.pl");
    ASSERT_EQ(parsed.to.size(), 2u);
    EXPECT_EQ(parsed.to[0].name, "Jan Łęcki");
    EXPECT_EQ(parsed.to[0].address, "jan@odbiorca.pl");
    EXPECT_EQ(parsed.to[1].name, "");
    EXPECT_EQ(parsed.to[1].address, "zamowienia@odbiorca.pl");
    // The lower-case <frmlogo> is still expected to be replaced, so this case expects placeholder
    // names to match without regard to case.
    EXPECT_EQ(parsed.subject, "Dokumenty od firmy Zakład Łódź: FV/12/2024, FV/12/2024");
    EXPECT_EQ(parsed.subjectCharsets, "windows-1250");
    EXPECT_EQ(Lines(parsed.body),
              "Szanowni Państwo,\nw załączeniu FV/12/2024 z 31.01.2024.\nŻółć Gęś S.A.");
    EXPECT_EQ(parsed.bodyCharset, "windows-1250");
    EXPECT_EQ(parsed.contentType, "multipart/mixed");

    // Attachments in the folder's listing order, byte for byte.
    const auto names = ListFiles(Dir(), "*");
    // The folder is listed again rather than hard-coding an order, so the check follows whatever
    // order ListFiles gives.
    ASSERT_EQ(parsed.attachments.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(parsed.attachments[i].fileName, names[i]);
        EXPECT_EQ(parsed.attachments[i].bytes, ReadFile(Dir() + names[i])) << names[i];
    }

    // Exactly two rows are expected: the L row before sending and the S row after it.
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"L Wysyłam maila z dokumentami", "S Mail został wysłany"}));
}

// Goes through PackFolder and SendJobByMail, which take the account from AppConfig rather than
// from a Globals argument; a distinct sender proves that account was used.
TEST_F(MailTest, PackedJobMailsTheArchiveAloneThroughTheConfiguredAccount) {
    test::SmtpPeer peer;
    test::TempFolder home("zz-home");
    ::setenv("ZAVUZADA_HOME", home.Path().c_str(), 1);
    AppConfig().SetValues(Globals(peer.Port(), "konfiguracja@firma.pl"));
    WriteFile(Dir() + "a.txt", "A");
    WriteFile(Dir() + "b.txt", "B");

    // Packing leaves a single archive in the folder; the checks below expect its name to start
    // with "Dokumenty_" and to be the only attachment.
    PackFolder(Dir());
    SendJobByMail(*info_);

    // The global config and the environment variable are reset before any ASSERT can return early,
    // so a failure does not leave them set for later tests.
    ReleaseAppConfig();
    ::unsetenv("ZAVUZADA_HOME");
    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mailFrom, "konfiguracja@firma.pl");
    auto parsed = test::ParseMail(mails[0].emlPath);
    const auto names = ListFiles(Dir(), "*");
    ASSERT_EQ(names.size(), 1u);
    ASSERT_EQ(parsed.attachments.size(), 1u);
    EXPECT_EQ(parsed.attachments[0].fileName, names[0]);
    EXPECT_EQ(names[0].rfind("Dokumenty_", 0), 0u);
    EXPECT_EQ(parsed.attachments[0].bytes, ReadFile(Dir() + names[0]));
}

TEST_F(MailTest, SemicolonsSeparateTooAndEmptyEntriesAreDropped) {
    test::SmtpPeer peer;
    // Semicolons and commas both separate entries; blank entries and an empty "<>" are dropped,
    // and a semicolon inside quotes stays part of the display name.
    SetField(info_->JobInfo.Email, "a@odbiorca.pl; ;\"Kowalski; Jan\" <b@odbiorca.pl>,,<>");
    ASSERT_EQ(Send(Globals(peer.Port())), "");
    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTo, (std::vector<std::string>{"a@odbiorca.pl", "b@odbiorca.pl"}));
    EXPECT_EQ(test::ParseMail(mails[0].emlPath).to.at(1).name, "Kowalski; Jan");
}

// SetUp writes no files, so the message carries no attachment and is expected as text/plain rather
// than multipart.
TEST_F(MailTest, FolderWithoutFilesStillSendsPlainMessage) {
    test::SmtpPeer peer;
    ASSERT_EQ(Send(Globals(peer.Port())), "");
    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    auto parsed = test::ParseMail(mails[0].emlPath);
    EXPECT_EQ(parsed.contentType, "text/plain");
    EXPECT_TRUE(parsed.attachments.empty());
    EXPECT_EQ(Lines(parsed.body), "W załączeniu dokumenty.");
}

// The global account points at a closed port and carries a login, so success proves the module's
// server and sender were used instead.
TEST_F(MailTest, DedicatedServerAndSenderReplaceTheGlobalOnes) {
    test::SmtpPeer peer;
    TJobInfo& job = info_->JobInfo;
    job.SmtpDedicated = 1;
    SetField(job.SmtpHost, "127.0.0.1");
    job.SmtpPort = peer.Port();
    SetField(job.SmtpEmail, "modul@firma.pl");
    // The global account points nowhere: only the module's may be used.
    ASSERT_EQ(Send(Globals(ClosedPort(), "globalny@firma.pl", "ktos", "haslo")), "");
    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mailFrom, "modul@firma.pl");
    EXPECT_EQ(test::ParseMail(mails[0].emlPath).from.at(0).address, "modul@firma.pl");
    // The module's SmtpUser is unset, so no AUTH is expected even though the global account has a
    // user name.
    EXPECT_EQ(mails[0].authMechanism, "") << "module's user name is empty";
}

// Without SmtpDedicated the module's unreachable host is ignored; with the flag set, an empty
// module host fails instead of falling back to the global account, so the peer still holds only
// the first message.
TEST_F(MailTest, ModuleServerIsIgnoredWithoutTheFlagAndUsedEvenWhenEmptyWithIt) {
    test::SmtpPeer peer;
    TJobInfo& job = info_->JobInfo;
    SetField(job.SmtpHost, "serwer.nieistnieje.invalid");
    job.SmtpPort = 1;
    SetField(job.SmtpEmail, "modul@firma.pl");
    ASSERT_EQ(Send(Globals(peer.Port())), "");
    ASSERT_EQ(peer.Messages().size(), 1u);
    EXPECT_EQ(peer.Messages()[0].mailFrom, "biuro@firma.pl");

    job.SmtpDedicated = 1;
    SetField(job.SmtpHost, "");
    const std::string error = Send(Globals(peer.Port()));
    EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << error;
    EXPECT_EQ(peer.Messages().size(), 1u);
}

TEST_F(MailTest, AuthLoginWithUserAndPasswordWhenUserIsSet) {
    // The peer offers both LOGIN and PLAIN; the client is expected to pick LOGIN.
    test::SmtpPeer peer({.auth = "LOGIN,PLAIN", .user = "jan.nowak", .password = "Tajne Hasło 1"});
    ASSERT_EQ(Send(Globals(peer.Port(), "biuro@firma.pl", "jan.nowak", "Tajne Hasło 1")), "");
    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].authMechanism, "LOGIN");
    EXPECT_EQ(mails[0].authUser, "jan.nowak");
    EXPECT_EQ(mails[0].authPassword, "Tajne Hasło 1");
}

TEST_F(MailTest, NoAuthWhenUserIsBlankOrServerLacksLogin) {
    {
        // A user name of only spaces counts as blank, so no AUTH command may be sent even though
        // the peer offers LOGIN and a password is set.
        test::SmtpPeer peer({.auth = "LOGIN", .user = "x", .password = "y"});
        TJobInfo& job = info_->JobInfo;
        job.SmtpDedicated = 1;
        SetField(job.SmtpHost, "127.0.0.1");
        job.SmtpPort = peer.Port();
        SetField(job.SmtpEmail, "modul@firma.pl");
        SetField(job.SmtpUser, "   ");
        SetField(job.SmtpPass, "cokolwiek");
        ASSERT_EQ(Send(Globals(ClosedPort())), "");
        ASSERT_EQ(peer.Messages().size(), 1u);
        for (const auto& command : peer.Commands())
            EXPECT_EQ(command.rfind("AUTH", 0), std::string::npos) << command;
    }
    info_->JobInfo.SmtpDedicated = 0;
    // When the server offers only PLAIN or no AUTH at all, the mail is expected to go without a
    // login rather than fail.
    for (const char* offered : {"PLAIN", ""}) {
        test::SmtpPeer peer({.auth = offered, .user = "jan", .password = "p"});
        ASSERT_EQ(Send(Globals(peer.Port(), "biuro@firma.pl", "jan", "p")), "") << offered;
        ASSERT_EQ(peer.Messages().size(), 1u) << offered;
        EXPECT_EQ(peer.Messages()[0].authMechanism, "") << offered;
    }
}

TEST_F(MailTest, HeloWhenTheServerRefusesEhlo) {
    // The peer rejects EHLO; the first two commands must be EHLO and then HELO.
    test::SmtpPeer peer({.noEhlo = true});
    ASSERT_EQ(Send(Globals(peer.Port())), "");
    ASSERT_EQ(peer.Messages().size(), 1u);
    auto commands = peer.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0].rfind("EHLO ", 0), 0u);
    EXPECT_EQ(commands[1].rfind("HELO ", 0), 0u);
}

TEST_F(MailTest, RefusedLoginGivesServerTextAndNeverThePassword) {
    test::SmtpPeer peer({.auth = "LOGIN", .user = "jan", .password = "dobre"});
    const std::string secret = "ZleHaslo#4821";
    ::testing::internal::CaptureStderr();
    const std::string error = Send(Globals(peer.Port(), "biuro@firma.pl", "jan", secret));
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << error;
    // The error is expected to carry the server's refusal text.
    EXPECT_NE(error.find("Authentication"), std::string::npos) << error;
    EXPECT_EQ(peer.Messages().size(), 0u);
    EXPECT_EQ(error.find(secret), std::string::npos);
    EXPECT_EQ(AllLog().find(secret), std::string::npos);
    EXPECT_EQ(trace.find(secret), std::string::npos);
    EXPECT_EQ(trace.find("AUTH"), std::string::npos) << "no protocol trace on stderr";
}

TEST_F(MailTest, RefusedRecipientIsLoggedAndTheOthersGetTheMail) {
    // Two of three recipients are refused: each refusal gets an R row with the server's reply, and
    // the mail still goes to the remaining recipient.
    test::SmtpPeer peer({.refuseRecipients = {"zly@odbiorca.pl", "inny@odbiorca.pl"}});
    SetField(info_->JobInfo.Email, "zly@odbiorca.pl, dobry@odbiorca.pl, inny@odbiorca.pl");
    ASSERT_EQ(Send(Globals(peer.Port())), "");
    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTo, std::vector<std::string>{"dobry@odbiorca.pl"});
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "L Wysyłam maila z dokumentami",
                  "R TExportSenderMail Serwer odrzucił adres odbiorcy zly@odbiorca.pl: 5.1.1 "
                  "Odbiorca odrzucony: zly@odbiorca.pl",
                  "R TExportSenderMail Serwer odrzucił adres odbiorcy inny@odbiorca.pl: 5.1.1 "
                  "Odbiorca odrzucony: inny@odbiorca.pl",
                  "S Mail został wysłany"}));
}

TEST_F(MailTest, EveryRecipientRefusedFailsWithServerText) {
    test::SmtpPeer peer({.refuseRecipients = {"zly@odbiorca.pl", "inny@odbiorca.pl"}});
    SetField(info_->JobInfo.Email, "zly@odbiorca.pl, inny@odbiorca.pl");
    const std::string error = Send(Globals(peer.Port()));
    // With every recipient refused, the error carries the last refusal's reply, no message is
    // accepted, both refusals are still logged, and no success row appears.
    EXPECT_EQ(error, std::string(kPrefix) + "5.1.1 Odbiorca odrzucony: inny@odbiorca.pl");
    EXPECT_EQ(peer.Messages().size(), 0u);
    EXPECT_NE(AllLog().find("adres odbiorcy zly@odbiorca.pl"), std::string::npos);
    EXPECT_NE(AllLog().find("adres odbiorcy inny@odbiorca.pl"), std::string::npos);
    EXPECT_EQ(AllLog().find("Mail został wysłany"), std::string::npos);
}

TEST_F(MailTest, BlankSenderFailsBeforeConnecting) {
    // An empty sender, one of only spaces, and an empty angle address must all fail; a fresh peer
    // for each case lets Commands() prove that nothing was sent.
    for (const char* sender : {"", "   ", " <> "}) {
        test::SmtpPeer peer;
        EXPECT_EQ(Send(Globals(peer.Port(), sender)),
                  std::string(kPrefix) + "nie podano adresu nadawcy wiadomości")
            << "[" << sender << "]";
        EXPECT_TRUE(peer.Commands().empty()) << "[" << sender << "]";
    }
}

TEST_F(MailTest, ControlCharactersNeverReachTheHeaders) {
    test::SmtpPeer peer;
    // A generator can name a file with a line break; so can a module's e-mail text.
    WriteFile(Dir() + "faktura\r\nBcc: wszyscy@obcy.pl\t.txt", "A");
    SetField(info_->JobInfo.Email, "\"Jan\r\nBcc: x@obcy.pl\" <jan@odbiorca.pl>");
    // In display names a line break is expected to become one space and DEL to vanish, giving
    // "Biuro Firmy".
    ASSERT_EQ(Send(Globals(peer.Port(), "Biuro\r\nFirmy\x7f <biuro@firma.pl>")), "");
    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTo, std::vector<std::string>{"jan@odbiorca.pl"});
    auto parsed = test::ParseMail(mails[0].emlPath);
    ASSERT_EQ(parsed.attachments.size(), 1u);
    EXPECT_EQ(parsed.attachments[0].fileName, "fakturaBcc: wszyscy@obcy.pl.txt");
    ASSERT_EQ(parsed.to.size(), 1u);
    EXPECT_EQ(parsed.to[0].name, "Jan Bcc: x@obcy.pl");
    EXPECT_EQ(parsed.from.at(0).name, "Biuro Firmy");
    const std::string& raw = mails[0].data;
    // The header block ends at the first empty line; no line in it may begin with an injected
    // "Bcc:".
    const std::string headers = raw.substr(0, raw.find("\r\n\r\n"));
    EXPECT_EQ(headers.find("\nBcc:"), std::string::npos);
}

TEST_F(MailTest, LongHeadersFoldWithin78AndMessageIdNamesTheSendersDomain) {
    test::SmtpPeer peer;
    const std::string subject =
        "Dokumenty od firmy Przedsiębiorstwo Handlowo-Usługowe „Żółta Łódź” spółka z "
        "ograniczoną odpowiedzialnością, nr 1234567890/ŁÓDŹ";
    // Precondition on the test's own data, checked before it goes into the job's subject field.
    ASSERT_LE(Cp1250Length(subject), 128u);
    SetField(info_->JobInfo.EmailSubject, subject);
    SetField(
        info_->JobInfo.Email,
        "Bardzo Długa Nazwa Działu Zaopatrzenia Przedsiębiorstwa Żółć <zaopatrzenie@odbiorca.pl>, "
        "Księgowość Główna Spółki Akcyjnej <ksiegowosc.glowna.spolki@odbiorca-z-dluga-nazwa.pl>");
    WriteFile(Dir() + "zamówienie_do_dostawcy_nr_1234567890_z_dnia_2024_01_31_Łódź_Północ.xml",
              "<x/>");
    // A file name longer than a 78-character header line, so its filename parameter must be split
    // to parse back whole.
    WriteFile(Dir() +
                  "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                  "AAAAAAAAAAAA.txt",
              "a");
    ASSERT_EQ(Send(Globals(peer.Port(), "Dział Sprzedaży <sprzedaz@firma.pl>")), "");
    auto mails = peer.Messages();
    ASSERT_EQ(mails.size(), 1u);
    // ParseMail itself refuses a header line over 78 characters or any defect.
    auto parsed = test::ParseMail(mails[0].emlPath);
    EXPECT_EQ(parsed.subject, subject);
    ASSERT_EQ(parsed.to.size(), 2u);
    EXPECT_EQ(parsed.to[0].name, "Bardzo Długa Nazwa Działu Zaopatrzenia Przedsiębiorstwa Żółć");
    const auto names = ListFiles(Dir(), "*");
    ASSERT_EQ(parsed.attachments.size(), 2u);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(parsed.attachments[i].fileName, names[i]);

    const std::string& raw = mails[0].data;
    // The search includes the leading CRLF so it only matches a header that starts a line.
    const auto at = raw.find("\r\nMessage-Id: <");
    ASSERT_NE(at, std::string::npos) << raw.substr(0, 600);
    // Cuts out that header line up to its CRLF; its right part must name the sender's domain.
    const std::string id = raw.substr(at, raw.find("\r\n", at + 2) - at);
    EXPECT_NE(id.find("@firma.pl>"), std::string::npos) << id;
}

TEST_F(MailTest, NoAddressInTheListFails) {
    test::SmtpPeer peer;
    // Only separators and an empty "<>" leave no recipient, so sending must fail before any
    // message is accepted.
    SetField(info_->JobInfo.Email, " , <> ");
    const std::string error = Send(Globals(peer.Port()));
    EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << error;
    EXPECT_EQ(peer.Messages().size(), 0u);
}

TEST_F(MailTest, UnreachableServerFailsWithinTheConnectTimeout) {
    // A closed port refuses at once; the unanswering listener drops the connection request, so the
    // send fails only when the connect timeout ends, and the elapsed time must fall between 1.5
    // and 10 seconds.
    EXPECT_EQ(Send(Globals(ClosedPort())).rfind(kPrefix, 0), 0u);

    UnansweringListener unanswering;
    const auto start = std::chrono::steady_clock::now();
    const std::string error = Send(Globals(unanswering.Port()));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << error;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_LT(elapsed, std::chrono::seconds(10)) << "the 2000 ms connect timeout did not apply";
}

// The 2000 ms are the TCP connect's: a relay that takes longer to greet is
// waited for as for any other reply.
TEST_F(MailTest, ServerThatGreetsAfterTheConnectTimeoutIsServed) {
    // The peer holds back its greeting past the connect timeout, and the send must still succeed.
    test::SmtpPeer peer({.greetingDelay = 3});
    EXPECT_EQ(Send(Globals(peer.Port())), "");
    EXPECT_EQ(peer.Messages().size(), 1u);
}

TEST_F(MailTest, VanishedAttachmentFailsWithTheFileError) {
    test::SmtpPeer peer;
    // The sender is driven directly, not through Send, so a missing throw can be reported with
    // FAIL.
    TExportSenderMail sender(Globals(peer.Port()));
    sender.PrepareMessage(*info_);
    // AddAttachment accepts a path that does not exist; the error is expected from SendMessage,
    // must name the file, and no message may reach the peer.
    sender.AddAttachment(Dir() + "zniknal.txt");
    try {
        sender.SendMessage();
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string error = e.what();
        EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << error;
        EXPECT_NE(error.find("zniknal.txt"), std::string::npos) << error;
    }
    EXPECT_EQ(peer.Messages().size(), 0u);
}

}  // namespace
}  // namespace zz::delivery_test
