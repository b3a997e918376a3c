/*
 * Builds, once per test process, a shared setup: a temporary program home with the sample plugins,
 * environment variables that point the program there, a host database with the schema, local SMTP
 * and FTP peers, and a capture of the event log. Before each test, the job, module and VEX_
 * parameter rows, the log and the FTP root are emptied, so a test sees only what it adds. Helpers
 * write rows through SQL and read status, error and log text back for polling. Teardown detaches
 * the log before it frees the peers, the database and the folder.
 */
#include "tests/engine/JobEngineFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "config/Config.h"
#include "engine/ExportWorker.h"
#include "tests/schema/SchemaFixture.h"

namespace zz::test {

// These are static, so every test in the suite shares one of each; they are created in
// SetUpTestSuite and freed in TearDownTestSuite.
std::unique_ptr<HostDatabase> JobEngineTest::db_;
std::unique_ptr<TempFolder> JobEngineTest::home_;
std::unique_ptr<SmtpPeer> JobEngineTest::smtp_;
std::unique_ptr<FtpPeer> JobEngineTest::ftp_;
CaptureLink JobEngineTest::link_;

void JobEngineTest::SetUpTestSuite() {
    namespace fs = std::filesystem;
    home_ = std::make_unique<TempFolder>("zz-jobs");
    fs::create_directories(home_->Path() + "plugins");
    fs::create_directories(home_->Path() + "php");
    for (const char* sample : {"sample_plugin.so", "sample_script.php"}) {
        fs::copy_file(std::string(ZZ_SAMPLES_DIR) + "/" + sample,
                      home_->Path() + "plugins/" + sample, fs::copy_options::overwrite_existing);
    }
    setenv("ZAVUZADA_HOME", home_->Path().c_str(), 1);
    // The process id in the event name gives test processes that run at the same time different
    // names.
    setenv("ZAVUZADA_EVENT_NAME", ("/zz-jobs-test-" + std::to_string(getpid())).c_str(), 1);

    db_ = std::make_unique<HostDatabase>("jobs");
    InstallSchema(*db_);
    smtp_ = std::make_unique<SmtpPeer>();
    ftp_ = std::make_unique<FtpPeer>();

    ConfigValues values = AppConfig().Values();
    values.smtpsrv = "127.0.0.1";
    values.smtpport = smtp_->Port();
    values.smtpfrom = "serwer@hurtpol.example";
    AppConfig().SetValues(values);
    EventLog::Instance().Attach(&link_);
}

void JobEngineTest::TearDownTestSuite() {
    EventLog::Instance().Detach();
    ftp_.reset();
    smtp_.reset();
    db_.reset();
    home_.reset();
}

void JobEngineTest::SetUp() {
    db_->Exec("delete from vex_job");
    db_->Exec("delete from vex_mod");
    db_->Exec("delete from mat_cfg where parametr starting with 'VEX_'");
    EventLog::Instance().Clear();
    std::filesystem::remove_all(ftp_->Root());
    std::filesystem::create_directories(ftp_->Root());
}

void JobEngineTest::TearDown() {}

int JobEngineTest::AddModule(int kon, const std::string& mask, const std::string& plugName,
                             const std::string& sendForm, bool zip) {
    // Values are joined into the SQL text as they are, so mask, plugName and sendForm must hold no
    // single quote.
    db_->Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg) values(" +
        std::to_string(kon) + ", '" + mask + "', '" + plugName + "', '" + sendForm +
        "', 'odbiorca@klient.example', '127.0.0.1', " + std::to_string(ftp_->Port()) +
        ", 'zavuzada', 'haslo', '" + (zip ? "T" : "N") +
        "', 'kmOdb', 'Dokument <DOKSYMBOL>', 'W załączeniu dokument.')");
    // Returns the largest MODID, which is the row just inserted as long as modules are added one
    // at a time.
    return static_cast<int>(db_->ScalarInt("select max(modid) from vex_mod"));
}

int JobEngineTest::Queue(const std::string& symbol, int kon) {
    db_->Exec("execute procedure prc_vex_dokinsert('" + symbol + "', " + std::to_string(kon) + ")");
    // The procedure returns no id, so the newest job is read back the same way as in AddModule.
    return static_cast<int>(db_->ScalarInt("select max(jobid) from vex_job"));
}

std::string JobEngineTest::Status(int jobId) {
    return db_->Scalar("select status from vex_job where jobid=" + std::to_string(jobId));
}

std::string JobEngineTest::ErrMsg(int jobId) {
    return db_->Scalar("select errmsg from vex_job where jobid=" + std::to_string(jobId));
}

void JobEngineTest::RunWorkerUntilIdle(std::chrono::seconds limit) {
    TExportWorker worker;
    worker.PollIntervalMs = 100;
    worker.Start();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string waiting =
        "select count(*) from vex_job where status in ('ejsIdle', 'ejsDone')";
    // Checks every 50 ms until no job is ejsIdle or ejsDone, or the deadline passes; a 60 s limit
    // gives about 1200 checks.
    while (db_->ScalarInt(waiting) > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    worker.RequestStop();
    // Waking the worker after the stop request makes it notice the stop now instead of after its
    // poll wait.
    TExportWorker::WakeUp();
    ASSERT_TRUE(worker.WaitFor(std::chrono::seconds(60)));
    // Asserted only after the worker has stopped, so a failure never leaves the worker running.
    ASSERT_EQ(db_->ScalarInt(waiting), 0) << "jobs still waiting after the time limit";
}

void JobEngineTest::WritePlugin(const std::string& name, const std::string& text) {
    std::ofstream(home_->Path() + "plugins/" + name, std::ios::binary) << text;
}

std::vector<std::string> JobEngineTest::LogLines() {
    std::vector<std::string> lines;
    for (const LogRow& row : EventLog::Instance().Rows()) {
        // Each line is the row's kind character, a space, then its text, so a needle can match
        // either part.
        lines.push_back(std::string(1, row.kind) + " " + row.text);
    }
    return lines;
}

int JobEngineTest::CountLines(const std::string& needle) {
    int n = 0;
    for (const std::string& line : LogLines()) {
        // Counts matching lines, not matches: a line that holds the needle twice adds one.
        n += line.find(needle) != std::string::npos;
    }
    return n;
}

}  // namespace zz::test
