// Alert mail per incident, with the worker running real jobs: a module whose
// own SMTP server refuses its recipient, then works again; the alerts go
// through the global account, which itself works or is down.
#include <algorithm>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "engine/ExportWorker.h"
#include "tests/engine/JobEngineFixture.h"
#include "tests/support/common/WaitUntil.h"
#include "tests/support/peers/MailParse.h"

namespace zz::test {
namespace {

using namespace std::chrono_literals;

// Alerts picks mails out by this address among each message's envelope recipients.
constexpr const char* kOperator = "operator@hurtpol.example";

class AlertsTest : public JobEngineTest {
protected:
    // The test changes the alert recipient and the global SMTP port in the process-wide
    // configuration; both are put back here so that later tests do not inherit an alert address or
    // a dead port.
    void TearDown() override {
        ConfigValues values = AppConfig().Values();
        values.alertto.clear();
        values.smtpport = smtp_->Port();
        AppConfig().SetValues(values);
    }

    // The mails to the operator since before, parsed.
    static std::vector<ParsedMail> Alerts(std::size_t before) {
        std::vector<ParsedMail> mails;
        const auto received = smtp_->Messages();
        // Starting at before skips mails already received on the shared peer, including those of
        // the earlier case.
        for (std::size_t n = before; n < received.size(); ++n) {
            const auto& to = received[n].rcptTo;
            if (std::find(to.begin(), to.end(), kOperator) != to.end()) {
                mails.push_back(ParseMail(received[n].emlPath));
            }
        }
        return mails;
    }

    // Counts jobs in the given state across the whole table, not only those of this test.
    int JobsIn(const std::string& state) {
        return static_cast<int>(
            db_->ScalarInt("select count(*) from vex_job where status='" + state + "'"));
    }
};

TEST_F(AlertsTest, OneMailWhenAModuleStartsFailingAndOneWhenItWorksAgain) {
    const struct {
        const char* name;
        bool alertAccountUp;
    } cases[] = {{"the alert account works", true}, {"the alert account is down", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is called again for each case, so the second case starts from the fixture's fresh
        // state.
        SetUp();
        SmtpPeer refusing({.refuseRecipients = {"odbiorca@klient.example"}});
        const int mod = AddModule(1, "WZ", "sample_script.php", "sfEMail");
        const std::string destination = "smtp @127.0.0.1:" + std::to_string(refusing.Port());
        db_->Exec("update vex_mod set smtp_dedicated='T', smtp_host='127.0.0.1', smtp_port=" +
                  std::to_string(refusing.Port()) +
                  ", smtp_email='serwer@hurtpol.example' where modid=" + std::to_string(mod));
        ConfigValues values = AppConfig().Values();
        values.alertto = kOperator;
        values.smtpport = c.alertAccountUp ? smtp_->Port() : 1;  // nothing listens on port 1
        AppConfig().SetValues(values);
        // Both the mail count and the alert-failure rows accumulate across the cases, so each case
        // measures against its own baseline.
        const std::size_t before = smtp_->Messages().size();
        const int alertFailures = CountLines("Błąd wysyłania powiadomienia");

        std::set<int> failed;
        {
            TExportWorker worker;
            worker.PollIntervalMs = 100;
            worker.Start();
            for (int n = 0; n < 3; ++n) {
                failed.insert(Queue("WZ 1/2026", 1));
            }
            // All three queued jobs fail at the module's refusing server before the module
            // recovers.
            ASSERT_TRUE(WaitUntil([&] { return JobsIn("ejsError") == 3; }, 60s));
            // The module's server works again.
            db_->Exec("update vex_mod set smtp_port=" + std::to_string(smtp_->Port()) +
                      " where modid=" + std::to_string(mod));
            // With the module now pointed at the shared peer, this job succeeds, and that success
            // closes the incident.
            const int recovered = Queue("WZ 1/2026", 1);
            ASSERT_TRUE(WaitUntil([&] { return Status(recovered) == "ejsSent"; }, 60s));
            // Ended, the worker has handed its alerts over and they are sent.
            worker.RequestStop();
            TExportWorker::WakeUp();
            ASSERT_TRUE(worker.WaitFor(60s));
        }
        for (const int job : failed) {
            EXPECT_EQ(Status(job), "ejsError");
            EXPECT_NE(ErrMsg(job).find("odbiorca@klient.example"), std::string::npos)
                << ErrMsg(job);
        }

        const std::vector<ParsedMail> alerts = Alerts(before);
        if (!c.alertAccountUp) {
            // With the alert account down, no alert arrives, yet the jobs are still handled and
            // each failed send is logged.
            EXPECT_TRUE(alerts.empty());
            // One row for the opening mail and one for the closing mail.
            EXPECT_EQ(CountLines("Błąd wysyłania powiadomienia") - alertFailures, 2);
            continue;
        }
        // Exactly two alerts go out, one opening and one closing; the later failures send no mail
        // of their own.
        ASSERT_EQ(alerts.size(), 2u);
        const ParsedMail& opening = alerts[0];
        const ParsedMail& closing = alerts[1];
        EXPECT_NE(opening.subject.find("Awaria: moduł nr=[" + std::to_string(mod) + "]"),
                  std::string::npos)
            << opening.subject;
        for (const std::string& part :
             {std::string("kontrahent=[1]"), std::string("dokument=[WZ 1/2026]"),
              "miejsce docelowe=[" + destination + "]", std::string("odbiorca@klient.example")}) {
            EXPECT_NE(opening.body.find(part), std::string::npos) << part << "\n" << opening.body;
        }
        EXPECT_NE(closing.subject.find("Koniec awarii: moduł nr=[" + std::to_string(mod) + "]"),
                  std::string::npos)
            << closing.subject;
        // The closing mail counts all three failed attempts of the incident.
        EXPECT_NE(closing.body.find("nieudanych prób: 3"), std::string::npos) << closing.body;
        // Every failed job is named once, in the opening mail or in the closing one.
        for (const int job : failed) {
            const std::string named = "zadanie nr=[" + std::to_string(job) + "]";
            const bool inOpening = opening.body.find(named) != std::string::npos;
            const bool inClosing = closing.body.find(named) != std::string::npos;
            // The two flags must differ, so each job appears in exactly one of the two mails,
            // never in both and never in neither.
            EXPECT_NE(inOpening, inClosing) << named << "\n" << opening.body << closing.body;
        }
    }
}

}  // namespace
}  // namespace zz::test
