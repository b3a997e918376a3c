// Reliability run: 200 documents queued, the headless worker killed with
// SIGKILL at random moments several times and started again. Afterwards every
// job must be ejsSent, or ejsError with a reason, and every document must have
// reached the SMTP server at least once. Prints how many arrived twice.
//
//   jobs_reliability [documents=200] [kills=6]
// Needs the Firebird server on 127.0.0.1:3050; stops by itself.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "config/Config.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace {

pid_t StartWorker(const std::string& logFile) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(logFile.c_str(), "a", stdout)) {
            _exit(126);
        }
        execl(ZZ_WORKER_PROGRAM, ZZ_WORKER_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::string Symbol(int i) {
    return "WZ R" + std::to_string(i);
}

}  // namespace

int main(int argc, char** argv) {
    const int documents = argc > 1 ? std::atoi(argv[1]) : 200;
    const int kills = argc > 2 ? std::atoi(argv[2]) : 6;
    const auto limit = std::chrono::minutes(10);

    zz::test::TempFolder home("zz-reliability");
    std::filesystem::create_directories(home.Path() + "plugins");
    std::filesystem::copy_file(std::string(ZZ_SAMPLES_DIR) + "/sample_script.php",
                               home.Path() + "plugins/sample_script.php");
    setenv("ZAVUZADA_HOME", home.Path().c_str(), 1);
    setenv("ZAVUZADA_EVENT_NAME", ("/zz-reliability-" + std::to_string(getpid())).c_str(), 1);
    setenv("ZAVUZADA_GENERATOR", ZZ_GENERATOR_PROGRAM, 1);

    zz::test::HostDatabase db("reliability");
    zz::test::InstallSchema(db);
    zz::test::SmtpPeer smtp;
    zz::ConfigValues values = zz::AppConfig().Values();
    values.smtpsrv = "127.0.0.1";
    values.smtpport = smtp.Port();
    values.smtpfrom = "serwer@hurtpol.example";
    zz::AppConfig().SetValues(values);
    zz::AppConfig().SaveConfig("config.ini");  // the worker process reads it

    db.Exec(
        "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
        "ftp_user, ftp_pass, zip, konmode) values(1, 'WZ', 'sample_script.php', 'sfEMail', "
        "'odbiorca@klient.example', ' ', 0, ' ', ' ', 'N', 'kmOdb')");
    db.Exec("insert into mat_cfg(parametr, wartosc) values('VEX_AT_OEW', 'T')");
    for (int i = 1; i <= documents; ++i) {
        // The insert trigger queues one job per document.
        db.Exec("insert into mat_oew(dokument, data, kon, typ, sel, dzb, waluta, kurs) values('" +
                Symbol(i) + "', '20260301', 1, 'WZ', 'SPO', 'N', 'PLN', 1)");
        db.Exec(
            "insert into mat_roz(id, poz, sel, cena_netto, cen_brutto, data, kon, ilosc, "
            "dokument, vat, klasa, dzb, lp_) values(" +
            std::to_string(1000 + i) + ", 101, 'SPO', 2.5, 2.63, '20260301', 1, " +
            std::to_string(i) + ", '" + Symbol(i) + "', '5', 'D', 'N', 1)");
    }
    std::printf("queued: %lld jobs\n",
                static_cast<long long>(db.ScalarInt("select count(*) from vex_job")));

    std::mt19937 random(std::random_device{}());
    // Long enough to catch the worker in every phase: polling and loading, generating, sending.
    std::uniform_int_distribution<int> pause(500, 12000);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kills; ++k) {
        const pid_t worker = StartWorker(home.Path() + "worker.log");
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        kill(worker, SIGKILL);
        waitpid(worker, nullptr, 0);
        std::printf("kill %d: %lld jobs still waiting\n", k + 1,
                    static_cast<long long>(db.ScalarInt(
                        "select count(*) from vex_job where status in ('ejsIdle','ejsDone')")));
    }
    const pid_t worker = StartWorker(home.Path() + "worker.log");
    while (db.ScalarInt("select count(*) from vex_job where status in ('ejsIdle','ejsDone')") > 0 &&
           std::chrono::steady_clock::now() - start < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    kill(worker, SIGTERM);
    waitpid(worker, nullptr, 0);

    const auto sent = db.ScalarInt("select count(*) from vex_job where status='ejsSent'");
    const auto failed = db.ScalarInt(
        "select count(*) from vex_job where status='ejsError' and char_length(errmsg) > 0");
    const auto unexplained = db.ScalarInt("select count(*) from vex_job") - sent - failed;
    const auto mails = smtp.Messages();
    int missing = 0, twice = 0;
    for (int i = 1; i <= documents; ++i) {
        std::string name = Symbol(i);
        std::replace(name.begin(), name.end(), ' ', '_');
        name += ".txt";
        int seen = 0;
        for (const auto& mail : mails) {
            seen += mail.data.find(name) != std::string::npos;
        }
        missing += seen == 0;
        twice += seen > 1;
    }
    std::printf(
        "after %d kills: %lld sent, %lld failed with a reason, %lld other; %zu mails; "
        "documents never delivered: %d; delivered more than once: %d; %.1f s\n",
        kills, static_cast<long long>(sent), static_cast<long long>(failed),
        static_cast<long long>(unexplained), mails.size(), missing, twice,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return unexplained == 0 && missing == 0 ? 0 : 1;
}
