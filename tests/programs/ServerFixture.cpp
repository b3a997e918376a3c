/*
 * Builds the program folder, database and SMTP peer that server tests share, plus helpers that
 * fill the database and count mails. The suite setup creates all of them once. Each test's SetUp
 * clears jobs and modules and notes how many mails the peer already holds, so that NewMails and
 * MailsByJob count only that test's mails.
 */
#include "tests/programs/ServerFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "config/IniFile.h"
#include "tests/programs/ServerProcess.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/peers/MailParse.h"

namespace zz::test {

namespace {

namespace fs = std::filesystem;

}  // namespace

// Writes job_<n>.txt, for example job_17.txt holding "job 17" for zefo_17.dbf, so that each job's
// attachment has its own name for MailsByJob to count by.
const char* const kJobScript = R"(<?php
preg_match('/zefo_(\d+)\.dbf$/', $_SERVER['ZEFO_FILEFROMVANT'], $m);
file_put_contents($_SERVER['GenerateInfo_Dir'] . 'job_' . $m[1] . '.txt', 'job ' . $m[1]);
)";

// Writes config.ini of a program folder through the program's own writer.
void WriteConfig(const std::string& home, const ConfigValues& values) {
    // The writer saves "config.ini" relative to ZAVUZADA_HOME, so the variable is pointed at home
    // for the save and set back afterwards.
    const char* saved = std::getenv("ZAVUZADA_HOME");
    const std::string previous = saved ? saved : "";
    setenv("ZAVUZADA_HOME", home.c_str(), 1);
    TConfig config{TConfig::NoLoad{}};
    config.SetValues(values);
    config.SaveConfig("config.ini");
    setenv("ZAVUZADA_HOME", previous.c_str(), 1);
    // Servers of tests running side by side must not contend for one port.
    IniFile ini = IniFile::Load(home + "config.ini");
    // With port 0 the system picks a free port; WaitForHttpPort reads back the one chosen.
    ini.Write("config", "httpaddr", "127.0.0.1:0");
    ini.Save(home + "config.ini");
}

ConfigValues ValuesFor(const HostDatabase& db, int smtpPort) {
    ConfigValues values;
    values.databaseip = "127.0.0.1";
    values.databaseloc = db.Path();
    values.login = "SYSDBA";
    values.pass = HostDatabase::SysdbaPassword();
    values.smtpsrv = "127.0.0.1";
    values.smtpport = smtpPort;
    values.smtpfrom = "serwer@hurtpol.example";
    return values;
}

int WaitForHttpPort(const ServerProcess& server) {
    const std::string row = "Nasłuch HTTP na 127.0.0.1:";
    int port = 0;
    WaitUntil(
        [&] {
            const std::string output = server.Output();
            const auto at = output.find(row);
            if (at != std::string::npos) {
                port = std::atoi(output.c_str() + at + row.size());
            }
            return port != 0;
        },
        std::chrono::seconds(30));
    return port;
}

// The database and SMTP peer must exist before WriteConfig, because the config takes the database
// path and the peer's port.
void ServerFixture::SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>("zz-server");
    fs::create_directories(Home() + "plugins");
    fs::create_directories(Home() + "php");
    std::ofstream(Home() + "plugins/job.php") << kJobScript;
    fs::copy_file(std::string(ZZ_SAMPLES_DIR) + "/sample_plugin.so",
                  Home() + "plugins/sample_plugin.so", fs::copy_options::overwrite_existing);
    db_ = std::make_unique<HostDatabase>("server");
    InstallSchema(*db_);
    smtp_ = std::make_unique<SmtpPeer>();
    WriteConfig(Home(), ValuesFor(*db_, smtp_->Port()));
}

void ServerFixture::TearDownTestSuite() {
    smtp_.reset();
    db_.reset();
    home_.reset();
}

// Emptying the worker's owner, host and beat frees its lease so that the next server started can
// take it.
void ServerFixture::SetUp() {
    db_->Exec("delete from vex_job");
    db_->Exec("delete from vex_mod");
    db_->Exec("update vex_worker set owner='', host='', beat=null");
    mailsBefore_ = smtp_->Messages().size();
}

// Only the database address changes, so a proxy can be placed between the server and the database.
void ServerFixture::PointAt(const std::string& databaseip) {
    ConfigValues values = ValuesFor(*db_, smtp_->Port());
    values.databaseip = databaseip;
    WriteConfig(Home(), values);
}

void ServerFixture::AddModule(const std::string& plugName, int kon, const std::string& mask) {
    db_->Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode, email_subject, email_msg) values(" +
        std::to_string(kon) + ", '" + mask + "', '" + plugName +
        "', 'sfEMail', 'odbiorca@klient.example', '', 21, '', '', 'N', 'kmOdb', "
        "'Dokument <DOKSYMBOL>', 'W załączeniu dokument.')");
}

// The marker is written before the 2 s sleep, so its presence shows that a generation is under
// way.
std::string ServerFixture::WriteSlowScript() {
    const std::string marker = Home() + "generating";
    std::ofstream(Home() + "plugins/slow.php")
        << "<?php\nfile_put_contents('" << marker
        << "', 'x');\nsleep(2);\nfile_put_contents($_SERVER['GenerateInfo_Dir'] . 'a.txt', "
           "'tekst');\n";
    return marker;
}

void ServerFixture::QueueJobs(int count) {
    for (int i = 0; i < count; ++i) {
        db_->Exec("execute procedure prc_vex_dokinsert('WZ 1/2026', 1)");
    }
}

// Counts jobs still idle or generated but not yet sent; zero means every job has moved past
// delivery.
std::int64_t ServerFixture::Waiting() {
    return db_->ScalarInt("select count(*) from vex_job where status in ('ejsIdle','ejsDone')");
}

// A count above 1 for a name is a repeated delivery; for example, {job_3.txt: 2} is one duplicate.
// Mails with no attachment are counted in *empty instead.
std::map<std::string, int> ServerFixture::MailsByJob(int* empty) {
    std::map<std::string, int> byJob;
    *empty = 0;
    const auto mails = smtp_->Messages();
    for (std::size_t m = mailsBefore_; m < mails.size(); ++m) {
        const ParsedMail mail = ParseMail(mails[m].emlPath);
        if (mail.attachments.empty()) {
            ++*empty;
            continue;
        }
        ++byJob[mail.attachments[0].fileName];
    }
    return byJob;
}

std::size_t ServerFixture::NewMails() {
    return smtp_->Messages().size() - mailsBefore_;
}

// These static members live from SetUpTestSuite until TearDownTestSuite, which frees them in
// reverse order of creation.
std::unique_ptr<TempFolder> ServerFixture::home_;
std::unique_ptr<HostDatabase> ServerFixture::db_;
std::unique_ptr<SmtpPeer> ServerFixture::smtp_;

}  // namespace zz::test
