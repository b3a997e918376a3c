// The job engine end to end: real database with the schema, real generators,
// real SMTP and FTP servers.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/AppTitle.h"
#include "base/Encoding.h"
#include "base/WorkDirs.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/AttachmentPool.h"
#include "db/DbAdapter.h"
#include "engine/ExportJob.h"
#include "engine/WriteStatus.h"
#include "tests/engine/JobEngineFixture.h"
#include "tests/support/net/TcpProxy.h"
#include "tests/support/peers/MailParse.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    // Opened in binary, so CR LF endings and zero bytes come back unchanged.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted, so comparisons do not depend on the order in which the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

// Writes three documents: two texts (one with an upper-case extension) and a PDF.
const char* kThreeFilesScript = R"(<?php
$d = $_SERVER['GenerateInfo_Dir'];
file_put_contents($d . 'a.txt', "tekst A\r\n");
file_put_contents($d . 'b.TXT', "tekst B\r\n");
file_put_contents($d . 'c.pdf', "%PDF-1.4\n\x00\x01binary\n");
)";

TEST_F(JobEngineTest, TriggerQueuedDocumentIsGeneratedByScriptAndMailed) {
    // The application title ends up in the footer appended to generated texts.
    SetAppTitle("Serwer ZavuzaDa - Vantor Export wer. 1.0.0.1");
    // With VEX_AT_OEW set to T, the insert trigger below queues a job for the new position's
    // document.
    db_->Exec("insert into mat_cfg(parametr, wartosc) values('VEX_AT_OEW', 'T')");
    // Modules are matched by contractor id and document type; here contractor 1 with WZ documents
    // uses the sample script and mail.
    AddModule(1, "WZ", "sample_script.php", "sfEMail");
    db_->Exec(
        "insert into mat_oew(dokument, data, kon, termin, typ, sel, dzb, waluta, kurs) "
        "values('WZ 5/2026', '20260301', 1, '20260315', 'WZ', 'SPO', 'N', 'PLN', 1)");
    db_->Exec(
        "insert into mat_roz(id, poz, sel, cena_netto, cen_brutto, data, kon, ilosc, dokument, "
        "vat, klasa, dzb, lp_) values(50, 104, 'SPO', 6.5, 7.02, '20260301', 1, 3, "
        "'WZ 5/2026', '8', 'D', 'N', 1)");
    // The trigger gave the job its number, so the newest job row is taken.
    const int job = static_cast<int>(db_->ScalarInt("select max(jobid) from vex_job"));
    ASSERT_GT(job, 0) << "the insert trigger queued no job";
    ASSERT_EQ(Status(job), "ejsIdle");
    // The SMTP server keeps earlier mails, so only the growth in their count is checked.
    const std::size_t mailsBefore = smtp_->Messages().size();

    RunWorkerUntilIdle();

    EXPECT_EQ(Status(job), "ejsSent");
    EXPECT_EQ(ErrMsg(job), "");
    const std::string id = std::to_string(job);
    // Both the generation and the sending time must be written once the job is sent.
    EXPECT_EQ(db_->ScalarInt("select count(*) from vex_job where jobid=" + id +
                             " and data_gen is not null and data_sent is not null"),
              1);
    // The same success line is written after generation and again after delivery.
    EXPECT_EQ(CountLines("Akcja ProcessGenerateDoc dla zadania nr=[" + id + "] wykonana pomyślnie"),
              2);

    const auto mails = smtp_->Messages();
    ASSERT_EQ(mails.size(), mailsBefore + 1);
    const ParsedMail mail = ParseMail(mails.back().emlPath);
    EXPECT_EQ(mail.subject, "Dokument WZ 5/2026");
    ASSERT_EQ(mail.attachments.size(), 1u);
    // Attachments are written in Windows-1250 and turned back into UTF-8 for the checks.
    const std::string text = FromCp1250(mail.attachments[0].bytes);
    EXPECT_NE(text.find("WZ 5/2026"), std::string::npos);
    EXPECT_NE(text.find("Śledź w oleju 300g"), std::string::npos);
    const std::string footer = FooterText();
    // The footer must be the very end of the attached text.
    ASSERT_GE(text.size(), footer.size());
    EXPECT_EQ(text.substr(text.size() - footer.size()), footer);
    EXPECT_NE(footer.find("*** Serwer ZavuzaDa - Vantor Export wer. 1.0.0.1"), std::string::npos);
}

struct DeliveryCase {
    const char* plugin;
    const char* sendForm;
    bool zip;
};

// Each parameter is one plugin type, one send form and whether the files are packed into a zip.
class DeliveryTest : public JobEngineTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(DeliveryTest, DeliversThroughEverySendForm) {
    const DeliveryCase c = GetParam();
    AddModule(2, "FV", c.plugin, c.sendForm, c.zip);
    const int job = Queue("FV 7/2026", 2);
    const std::size_t mailsBefore = smtp_->Messages().size();

    RunWorkerUntilIdle();

    ASSERT_EQ(Status(job), "ejsSent") << ErrMsg(job);
    std::vector<std::string> delivered;
    // FTP puts the files into the server's root folder; mail carries them as attachments.
    if (std::string(c.sendForm) == "sfFtp") {
        delivered = FilesIn(ftp_->Root());
    } else {
        const auto mails = smtp_->Messages();
        ASSERT_EQ(mails.size(), mailsBefore + 1);
        for (const auto& a : ParseMail(mails.back().emlPath).attachments) {
            delivered.push_back(a.fileName);
        }
    }
    // With the zip option the one file is a package named Dokumenty_*.zip; without it the plugin
    // writes one .txt document.
    ASSERT_EQ(delivered.size(), 1u);
    if (c.zip) {
        EXPECT_EQ(delivered[0].rfind("Dokumenty_", 0), 0u) << delivered[0];
        EXPECT_EQ(fs::path(delivered[0]).extension(), ".zip");
    } else {
        EXPECT_EQ(fs::path(delivered[0]).extension(), ".txt");
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DeliveryTest,
                         ::testing::Values(DeliveryCase{"sample_plugin.so", "sfFtp", false},
                                           DeliveryCase{"sample_plugin.so", "sfFtp", true},
                                           DeliveryCase{"sample_plugin.so", "sfEMail", false},
                                           DeliveryCase{"sample_script.php", "sfEMail", true},
                                           DeliveryCase{"sample_script.php", "sfFtp", false}));

// Generation and delivery overlap: the first job may be delivered while the
// second is generated. What stays: each job is generated, then delivered, a
// write-back after each step, and the jobs of one destination are generated
// and delivered in job order.
TEST_F(JobEngineTest, JobsOfOneDestinationAreGeneratedAndDeliveredInJobOrder) {
    // Both jobs go to contractor 1 by FTP, so they share one destination.
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    const int a = Queue("WZ 1/2026", 1);
    const int b = Queue("WZ 2/2026", 1);

    RunWorkerUntilIdle();

    EXPECT_EQ(Status(a), "ejsSent");
    EXPECT_EQ(Status(b), "ejsSent");
    std::vector<int> generated;
    std::vector<int> delivered;
    int writeBacks = 0;
    for (const std::string& line : LogLines()) {
        for (int job : {a, b}) {
            // The first line of a job counts as its generation and the second as its delivery.
            if (line.find("Akcja ProcessGenerateDoc dla zadania nr=[" + std::to_string(job) +
                          "]") != std::string::npos) {
                // The first line of a job is its generation, the second its delivery.
                const bool seen = std::count(generated.begin(), generated.end(), job) > 0;
                (seen ? delivered : generated).push_back(job);
            }
        }
        // The bool adds 1 for each successful status write.
        writeBacks += line.find("Poprawnie przepisano status dla JobID=[") != std::string::npos;
    }
    EXPECT_EQ(generated, (std::vector<int>{a, b}));
    EXPECT_EQ(delivered, (std::vector<int>{a, b}));
    // Two jobs times a write after generation and one after delivery make 4.
    EXPECT_EQ(writeBacks, 4);
}

TEST_F(JobEngineTest, LoadFailuresEndInErrorWithTheirMessage) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    AddModule(2, "FV", "sample_plugin.so", "sfFtp");
    AddModule(2, "fv,pa", "sample_script.php", "sfFtp");  // CONTAINING ignores case
    // A module that is neither a dll nor a php script; it matches no case in this loop.
    AddModule(1, "OF", "generator.exe", "sfFtp");

    struct Case {
        std::string symbol;
        int kon;
        std::string expected;  // "%" stands for the job number
    };
    // ZD has no module for contractor 1, FV for contractor 2 matches both "FV" and "fv,pa", and WZ
    // 9/2099 names no document.
    const std::vector<Case> cases = {
        {"ZD 3/2026", 1, "Nie znaleziono wtyczki, JobID=[%]"},
        {"FV 7/2026", 2, "Do tego zadania pasuje więcj niż jedna wtyczka, JobID=[%]"},
        {"WZ 9/2099", 1, "Błąd ładowania danych dokumentu=[WZ 9/2099] dla zadania JobID=[%]"},
    };
    for (const Case& c : cases) {
        // Each row is written directly as idle, so no module match or trigger is involved.
        db_->Exec("insert into vex_job(dokument, kon, status, errmsg) values('" + c.symbol + "', " +
                  std::to_string(c.kon) + ", 'ejsIdle', '')");
        const int job = static_cast<int>(db_->ScalarInt("select max(jobid) from vex_job"));
        std::string expected = c.expected;
        // The job number is known only after the insert.
        expected.replace(expected.find('%'), 1, std::to_string(job));

        TExportJob j(job);
        // A job that failed to load still runs Process and WriteStatus, which store ejsError and
        // the load's message.
        EXPECT_FALSE(j.Load());
        j.Process();
        j.WriteStatus();
        EXPECT_EQ(Status(job), "ejsError") << c.symbol;
        EXPECT_EQ(ErrMsg(job), expected);
        // The job's error state is logged exactly once.
        EXPECT_EQ(
            CountLines("TExportJob JobID=[" + std::to_string(job) + "] posiada status ejsError"),
            1);
    }
}

// A job whose load failed before it read its row (here the database did not
// answer; the worker then leaves such a row for a later poll) knows no
// document symbol: its own write-back still finds its row and ends it in
// ejsError with the load's message.
// A proxy to the database high on the loopback net (the database tests take
// 127.0.0.2 for a closed port).
std::unique_ptr<TcpProxy> DatabaseProxy() {
    for (int last = 200; last < 255; ++last) {
        try {
            return std::make_unique<TcpProxy>("127.0.0." + std::to_string(last), 3050, "127.0.0.1",
                                              3050);
        } catch (const std::runtime_error&) {
        }
    }
    // No free address was found; the tests assert the proxy exists.
    return nullptr;
}

// The job, made while the settings name the proxy as the database's host.
std::unique_ptr<TExportJob> JobThrough(const TcpProxy& proxy, int jobId) {
    // The settings are restored as soon as the job exists, so only what the job took from them
    // when it was made points at the proxy.
    const ConfigValues saved = AppConfig().Values();
    ConfigValues throughProxy = saved;
    throughProxy.databaseip = proxy.Host();
    AppConfig().SetValues(throughProxy);
    auto job = std::make_unique<TExportJob>(jobId);
    AppConfig().SetValues(saved);
    return job;
}

TEST_F(JobEngineTest, LoadThatFailsBeforeTheRowIsReadStillEndsTheRowInError) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    const int job = Queue("WZ 1/2026", 1);
    const std::unique_ptr<TcpProxy> proxy = DatabaseProxy();
    ASSERT_TRUE(proxy);
    // In Drop mode the proxy passes nothing, so the load fails before reading the job's row.
    proxy->SetMode(TcpProxy::Mode::Drop);
    const std::unique_ptr<TExportJob> made = JobThrough(*proxy, job);
    TExportJob& j = *made;

    EXPECT_FALSE(j.Load());
    const std::string expected =
        "Błąd ładowania danych dokumentu dla zadania JobID=[" + std::to_string(job) + "]";
    // Without the row the message has no document symbol.
    EXPECT_EQ(j.ErrMsg(), expected);
    // With traffic forwarded again, the job's own write-back reaches the database.
    proxy->SetMode(TcpProxy::Mode::Forward);
    j.Process();
    j.WriteStatus();
    EXPECT_EQ(Status(job), "ejsError");
    EXPECT_EQ(ErrMsg(job), expected);
    attachment_pool::Discard("");
}

// A generated job whose delivery cannot be recorded because the database went
// away sends nothing and stays ejsDone, neither failed nor counted as an
// attempt; once the database answers it is delivered once.
TEST_F(JobEngineTest, ADeliveryThatCannotBeRecordedWithoutTheDatabaseWaitsForIt) {
    AddModule(1, "WZ", "sample_plugin.so", "sfEMail");
    const int id = Queue("WZ 1/2026", 1);
    const std::unique_ptr<TcpProxy> proxy = DatabaseProxy();
    ASSERT_TRUE(proxy);
    const std::unique_ptr<TExportJob> job = JobThrough(*proxy, id);
    // First cycle: the document is generated, and the job is left in ejsDone waiting for delivery.
    ASSERT_TRUE(job->Load());
    job->Process();
    ASSERT_TRUE(job->WriteStatus());
    ASSERT_EQ(Status(id), "ejsDone");
    const std::size_t mailsBefore = smtp_->Messages().size();
    // Records outlive job rows, and job numbers come round again in this suite.
    const std::string attempts =
        "select count(*) from vex_attempt where jobid=" + std::to_string(id);
    // Attempts are counted before and after, since rows from earlier tests with the same job
    // number may remain.
    const auto attemptsBefore = db_->ScalarInt(attempts);

    proxy->SetMode(TcpProxy::Mode::Drop);
    attachment_pool::Discard("");
    // Delivery needs the database to record the attempt; with it gone, the job marks the lost
    // database and sends nothing.
    job->Process();
    EXPECT_TRUE(job->LostDatabase());
    EXPECT_EQ(job->State(), ejsDone);
    // Not waiting for a retry means the lost database is not counted as a failed attempt.
    EXPECT_FALSE(job->WaitsForRetry());
    EXPECT_EQ(smtp_->Messages().size(), mailsBefore);

    proxy->SetMode(TcpProxy::Mode::Forward);
    // Once the database answers, the same job delivers, and exactly one mail and one attempt
    // record are added.
    job->Process();
    EXPECT_FALSE(job->LostDatabase());
    EXPECT_EQ(job->State(), ejsSent) << job->ErrMsg();
    EXPECT_TRUE(job->WriteStatus());
    EXPECT_EQ(Status(id), "ejsSent");
    EXPECT_EQ(smtp_->Messages().size(), mailsBefore + 1);
    EXPECT_EQ(db_->ScalarInt(attempts), attemptsBefore + 1);
    attachment_pool::Discard("");
}

TEST_F(JobEngineTest, StateReadAtLoadDecidesTheStep) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    AddModule(1, "OF", "generator.exe", "sfFtp");
    const int sent = Queue("WZ 1/2026", 1);
    // A job already sent still loads, but Process refuses it because of its state.
    db_->Exec("update vex_job set status='ejsSent' where jobid=" + std::to_string(sent));
    const int failed = Queue("WZ 1/2026", 1);
    // ejsError is not a status a job can be loaded from.
    db_->Exec("update vex_job set status='ejsError' where jobid=" + std::to_string(failed));
    const int plugin = Queue("OF 4/2026", 1);

    {
        TExportJob j(sent);
        // The refusal is stored as the job's error, so the row turns from ejsSent to ejsError.
        EXPECT_TRUE(j.Load());
        j.Process();
        j.WriteStatus();
    }
    EXPECT_EQ(ErrMsg(sent), "Process nie może zostać wykonana ze względu na JobState");
    {
        TExportJob j(failed);
        EXPECT_FALSE(j.Load());
        EXPECT_EQ(j.ErrMsg(), "Nieobsługiwany status, JobID=[" + std::to_string(failed) + "]");
    }
    {
        TExportJob j(plugin);
        // The OF module names an executable, refused only when Process tries to run it.
        EXPECT_TRUE(j.Load());
        j.Process();
        j.WriteStatus();
    }
    EXPECT_EQ(ErrMsg(plugin), "Moduł nie jest typu dll lub php");
    EXPECT_EQ(CountLines("TExportJob Błąd wykonywania JobID=[" + std::to_string(plugin) +
                         "]: Moduł nie jest typu dll lub php"),
              1);
    EXPECT_EQ(Status(sent), "ejsError");
    EXPECT_EQ(Status(plugin), "ejsError");
}

TEST_F(JobEngineTest, FailingScriptStoresItsMessageAlone) {
    WritePlugin("failing.php", "<?php\ntrigger_error('Brak cennika', E_USER_ERROR);\n");
    AddModule(1, "WZ", "failing.php", "sfFtp");
    const int job = Queue("WZ 1/2026", 1);

    RunWorkerUntilIdle();

    EXPECT_EQ(Status(job), "ejsError");
    // The stored message is the script's own text, without the prefix that the log line adds.
    EXPECT_EQ(ErrMsg(job), "Ln: 2: Brak cennika");
    EXPECT_EQ(CountLines("TExportJob Błąd wykonywania JobID=[" + std::to_string(job) +
                         "]: Ln: 2: Brak cennika"),
              1);
}

TEST_F(JobEngineTest, FooterGoesOnLowerCaseTxtOnlyAndCanBeSwitchedOff) {
    WritePlugin("three.php", kThreeFilesScript);
    AddModule(1, "WZ", "three.php", "sfFtp");

    for (bool noFooter : {false, true}) {
        SCOPED_TRACE(noFooter ? "VEX_NOFTR T" : "VEX_NOFTR N");
        // The setting is deleted before it is inserted, so there is one VEX_NOFTR row per pass.
        db_->Exec("delete from mat_cfg where parametr='VEX_NOFTR'");
        db_->Exec(std::string("insert into mat_cfg(parametr, wartosc) values('VEX_NOFTR', '") +
                  (noFooter ? "T" : "N") + "')");
        // The FTP root is emptied so each pass sees only its own files.
        fs::remove_all(ftp_->Root());
        fs::create_directories(ftp_->Root());
        const int job = Queue("WZ 1/2026", 1);

        RunWorkerUntilIdle();

        ASSERT_EQ(Status(job), "ejsSent") << ErrMsg(job);
        const std::string footer = ToCp1250(FooterText());
        // The footer is appended in Windows-1250 only to lower-case .txt files and only while
        // VEX_NOFTR is not T.
        EXPECT_EQ(ReadFile(ftp_->Root() + "a.txt"), "tekst A\r\n" + (noFooter ? "" : footer));
        EXPECT_EQ(ReadFile(ftp_->Root() + "b.TXT"), "tekst B\r\n");
        // The length is given explicitly because the text holds a zero byte: 9 + 1 + 1 + 7 makes
        // 18.
        EXPECT_EQ(ReadFile(ftp_->Root() + "c.pdf"), std::string("%PDF-1.4\n\0\1binary\n", 18));
    }
}

// A script that leaves a link to a file outside its folder, or a fifo, fails
// its job at generation with a message naming the entry: no footer reaches
// the link's target, nothing is packed or sent, and the worker goes on.
TEST_F(JobEngineTest, LinksAndFifosAGeneratorLeavesFailTheJob) {
    const std::string outside = home_->Path() + "poza_folderem.txt";
    struct Case {
        const char* name;
        std::string leave;  // PHP that leaves "obcy.txt" in $d
        const char* kind;
    };
    const Case cases[] = {
        {"link to a file outside", "symlink('" + outside + "', $d . 'obcy.txt');",
         "dowiązaniem symbolicznym"},
        {"link to an endless device", "symlink('/dev/zero', $d . 'obcy.txt');",
         "dowiązaniem symbolicznym"},
        {"fifo", "exec('mkfifo ' . escapeshellarg($d . 'obcy.txt'));", "kolejką FIFO"},
    };
    for (const char* sendForm : {"sfEMail", "sfFtp"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + sendForm);
            // Modules are cleared so that only leaves.php matches WZ for contractor 1.
            db_->Exec("delete from vex_mod");
            // The outside file is written again for every case, so a footer added to it would
            // show.
            std::ofstream(outside, std::ios::binary) << "tajne\n";
            WritePlugin("leaves.php",
                        "<?php\n$d = $_SERVER['GenerateInfo_Dir'];\n"
                        "file_put_contents($d . 'a.txt', 'dokument');\n" +
                            c.leave + "\n");
            AddModule(1, "WZ", "leaves.php", sendForm, true);
            const std::size_t mails = smtp_->Messages().size();
            const int job = Queue("WZ 1/2026", 1);

            RunWorkerUntilIdle();

            EXPECT_EQ(Status(job), "ejsError");
            const std::string error = ErrMsg(job);
            // The message starts with the job's working folder under TMP and names the entry.
            EXPECT_EQ(error.rfind("Plik " + home_->Path() + "TMP/", 0), 0u) << error;
            const std::string end = "/obcy.txt jest " + std::string(c.kind) +
                                    ", a nie zwykłym plikiem: nie zostanie odczytany ani wysłany";
            // The message must end with the kind of entry and the refusal, after the path.
            EXPECT_TRUE(error.size() > end.size() &&
                        error.compare(error.size() - end.size(), end.size(), end) == 0)
                << error;
            // The link target is left unchanged: no footer was appended through the link.
            EXPECT_EQ(ReadFile(outside), "tajne\n");
            EXPECT_EQ(smtp_->Messages().size(), mails);
            // Nothing was packed and uploaded, and no mail was sent.
            EXPECT_TRUE(fs::is_empty(ftp_->Root()));
        }
    }
}

TEST_F(JobEngineTest, JobLeftInDoneIsGeneratedAgainAndDelivered) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    const int job = Queue("WZ 1/2026", 1);
    // A job left in ejsDone, as after a stop between generation and delivery, has no files to rely
    // on.
    db_->Exec("update vex_job set status='ejsDone' where jobid=" + std::to_string(job));

    RunWorkerUntilIdle();

    ASSERT_EQ(Status(job), "ejsSent") << ErrMsg(job);
    const auto files = FilesIn(ftp_->Root());
    ASSERT_EQ(files.size(), 1u);
    // The delivered file is generated again and holds the document's symbol.
    EXPECT_NE(ReadFile(ftp_->Root() + files[0]).find("WZ 1/2026"), std::string::npos);
}

TEST_F(JobEngineTest, WriteBackCutsTheErrorTextAndAlwaysNotifiesTheWindow) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    const int job = Queue("WZ 1/2026", 1);
    std::string longText;
    // Polish letters take one byte each in Windows-1250, so the loop counts those bytes until
    // there are at least 10000.
    while (Cp1250Length(longText) < 10000) {
        longText += "Błąd źródła ";
    }

    const int notices = link_.jobsChanged;
    {
        TDbAdapter adapter{ConfiguredDatabase()};
        WriteJobStatus(adapter, job, "WZ 1/2026", ejsError, longText);
    }
    EXPECT_EQ(Status(job), "ejsError");
    const std::string stored =
        db_->ScalarBytes("select errmsg from vex_job where jobid=" + std::to_string(job));
    // The stored error is cut to the first 8192 bytes of its Windows-1250 form.
    EXPECT_EQ(stored, ToCp1250(longText).substr(0, 8192));
    // Every write-back notifies the window once, whether or not it succeeds.
    EXPECT_EQ(link_.jobsChanged, notices + 1);

    // Without the database the row keeps its state, and the window still hears of it.
    const ConfigValues good = AppConfig().Values();
    ConfigValues bad = good;
    // No database answers at this address, so the write-back cannot connect.
    bad.databaseip = "127.0.0.77";
    AppConfig().SetValues(bad);
    {
        TDbAdapter adapter{ConfiguredDatabase()};
        WriteJobStatus(adapter, job, "WZ 1/2026", ejsSent, "");
    }
    AppConfig().SetValues(good);
    // The row keeps its earlier state, since the update never ran.
    EXPECT_EQ(Status(job), "ejsError");
    EXPECT_EQ(link_.jobsChanged, notices + 2);
    EXPECT_EQ(CountLines("TExportJob Błąd uaktualniania statusu dla JobID=[" + std::to_string(job) +
                         "] Bbłąd łączenia do bazy danych"),
              1);
    // The adapter writes its own line with the host and port it could not reach.
    EXPECT_EQ(CountLines("TDbAdapter Błąd podczas łączenia z bazą danych: Nie można połączyć się "
                         "z hostem=[127.0.0.77:3050]"),
              1);
}

TEST_F(JobEngineTest, DeliveryFromARemovedWorkingFolderGeneratesAgain) {
    AddModule(1, "WZ", "sample_plugin.so", "sfEMail");
    const int job = Queue("WZ 1/2026", 1);
    const std::size_t mailsBefore = smtp_->Messages().size();

    TExportJob j(job);
    ASSERT_TRUE(j.Load());
    j.Process();
    j.WriteStatus();
    ASSERT_EQ(j.State(), ejsDone) << j.ErrMsg();
    // With the working folder gone, the next Process cannot deliver the generated files as they
    // were.
    RemoveTmp();  // what a later cycle does to the temporary folder
    // This Process generates the files again and delivers them in the same step.
    j.Process();
    j.WriteStatus();

    ASSERT_EQ(Status(job), "ejsSent") << ErrMsg(job);
    const auto mails = smtp_->Messages();
    ASSERT_EQ(mails.size(), mailsBefore + 1);
    EXPECT_EQ(ParseMail(mails.back().emlPath).attachments.size(), 1u);
}

TEST_F(JobEngineTest, WriteBackLeavesARowThatTookOverTheJobNumber) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    const int job = Queue("WZ 1/2026", 1);
    TExportJob j(job);
    ASSERT_TRUE(j.Load());
    j.Process();

    // The operator deletes the row and the next document gets the same number.
    db_->Exec("delete from vex_job where jobid=" + std::to_string(job));
    // The new job takes over the deleted job's number.
    ASSERT_EQ(Queue("WZ 2/2026", 1), job);
    // The write-back finds the number but not the first job's document, so it leaves the new row
    // idle and logs that no such job exists.
    j.WriteStatus();

    EXPECT_EQ(Status(job), "ejsIdle");
    EXPECT_EQ(CountLines("TExportJob Nie zapisano statusu dla JobID=[" + std::to_string(job) +
                         "]: brak zadania dokumentu=[WZ 1/2026] w bazie danych"),
              1);
}

// The worker keeps its attachments between units of work; one that broke
// meanwhile (server restart, network cut) is replaced and the next job is sent.
TEST_F(JobEngineTest, NextJobSucceedsAfterTheKeptAttachmentsBroke) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp");
    const int first = Queue("WZ 1/2026", 1);
    RunWorkerUntilIdle();
    ASSERT_EQ(Status(first), "ejsSent") << ErrMsg(first);
    // After the first job the worker keeps at least one idle attachment for later work.
    ASSERT_GT(attachment_pool::IdleCount(), 0);

    // The fixture's own connection is closed first; at least one of the remaining connections must
    // then be cut.
    db_->CloseConnection();
    ASSERT_GE(CutDatabaseConnections(), 1);
    const int second = Queue("WZ 1/2026", 1);
    // The worker replaces the broken attachment and the second job is sent.
    RunWorkerUntilIdle();
    EXPECT_EQ(Status(second), "ejsSent") << ErrMsg(second);
}

}  // namespace
}  // namespace zz::test
