#pragma once
// What the job benchmarks share: a program folder with the sample script,
// this process's environment pointing at it, a host database with the
// schema, an SMTP peer as the global account and one e-mail module for
// customer 1's "WZ" documents. Needs ZZ_SAMPLES_DIR and ZZ_GENERATOR_PROGRAM.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/Config.h"
#include "tests/schema/SchemaFixture.h"
#include "tests/support/db/HostDatabase.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::bench {

// The program folder with one sample plugin and the environment, made before
// anything reads them.
struct BenchHome {
    explicit BenchHome(const std::string& name, const std::string& plugin = "sample_script.php")
        : folder("zz-bench-" + name) {
        std::filesystem::create_directories(folder.Path() + "plugins");
        std::filesystem::create_directories(folder.Path() + "php");
        std::filesystem::copy_file(std::string(ZZ_SAMPLES_DIR) + "/" + plugin,
                                   folder.Path() + "plugins/" + plugin);
        setenv("ZAVUZADA_HOME", folder.Path().c_str(), 1);
        setenv("ZAVUZADA_EVENT_NAME",
               ("/zz-bench-" + name + "-" + std::to_string(getpid())).c_str(), 1);
        if (!getenv("ZAVUZADA_GENERATOR")) {
            setenv("ZAVUZADA_GENERATOR", ZZ_GENERATOR_PROGRAM, 1);
        }
    }
    const std::string& Path() const { return folder.Path(); }

    zz::test::TempFolder folder;
};

struct MailBenchSetup {
    explicit MailBenchSetup(const std::string& name) : home(name), db("bench-" + name) {
        zz::test::InstallSchema(db);
        zz::ConfigValues values = zz::AppConfig().Values();
        values.smtpsrv = "127.0.0.1";
        values.smtpport = smtp.Port();
        values.smtpfrom = "serwer@hurtpol.example";
        zz::AppConfig().SetValues(values);
        db.Exec(
            "insert into vex_mod(kon, dokmask, plugname, sendform, email, ftp_host, ftp_port, "
            "ftp_user, ftp_pass, zip, konmode) values(1, 'WZ', 'sample_script.php', 'sfEMail', "
            "'odbiorca@klient.example', ' ', 0, ' ', ' ', 'N', 'kmOdb')");
    }
    const std::string& Home() const { return home.folder.Path(); }

    BenchHome home;
    zz::test::HostDatabase db;
    zz::test::SmtpPeer smtp;
};

}  // namespace zz::bench
