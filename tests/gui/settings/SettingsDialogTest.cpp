// The settings dialog against a fixture database and a config.ini of its own.
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include "config/Config.h"
#include "db/AttachmentPool.h"
#include "db/DbAdapter.h"
#include "gui/settings/DatabasePage.h"
#include "gui/settings/FlagsPage.h"
#include "gui/settings/ModuleListPage.h"
#include "gui/settings/SettingsDialog.h"
#include "tests/gui/settings/SettingsMain.h"
#include "tests/support/db/HostDatabase.h"

using namespace zz;
using namespace zz::test;

namespace {

// Same order as the `expected` array in applyWritesFlagsOnlyAfterInneWasShown, so index i of both
// arrays refers to the same flag.
const char* const kFlagNames[] = {"ZAVUZADA", "VEX_NOFTR", "VEX_AT_OEW", "VEX_AT_DZA",
                                  "VEX_AT_OFE"};

// Fills only the four connection fields. Every other field keeps its default, so TFUst1::Load sees
// exactly the values a case chooses.
ConfigValues DbValues(std::string server, std::string location, std::string login,
                      std::string pass) {
    ConfigValues values;
    values.databaseip = std::move(server);
    values.databaseloc = std::move(location);
    values.login = std::move(login);
    values.pass = std::move(pass);
    return values;
}

}  // namespace

// Qt Test class whose private slots QTest::qExec runs in declaration order: initTestCase once,
// then init before each test. All tests share one database, db_, and the recorded message boxes,
// boxes_. Several tests change rows in mat_cfg or config.ini and put back what later tests rely
// on.
class SettingsDialogTest : public QObject {
    Q_OBJECT

public:
    explicit SettingsDialogTest(TempHome& home) : home_(home) {}

private:
    // Owned by main and outlives this object; config.ini is written and read back through it.
    TempHome& home_;
    // Created once in initTestCase and kept for every test, so mat_cfg changes carry over unless a
    // test removes them.
    std::unique_ptr<HostDatabase> db_;
    // Handed to NewSchemaDatabase; tests read the kind, text and caption of each box shown from
    // boxes_.shown.
    RecordedBoxes boxes_;

    // A configuration object of the test's own, loaded from config.ini, so
    // that Apply never redirects the fixture's connection settings.
    std::unique_ptr<TConfig> LoadedConfig() {
        // The NoLoad tag builds the object empty, so the only values come from the explicit
        // LoadConfig on the file.
        auto config = std::make_unique<TConfig>(TConfig::NoLoad{});
        config->LoadConfig("config.ini");
        return config;
    }

    // Starts the dialog from the fixture's own connection values. The file is emptied before
    // SaveConfig so lines left by an earlier test cannot survive the save; any `extra` text is
    // appended raw after it.
    void WriteFixtureIni(const std::string& extra = "") {
        const ConfigValues v = AppConfig().Values();
        TConfig config(TConfig::NoLoad{});
        config.SetValues(v);
        home_.WriteFile("config.ini", "");
        config.SaveConfig("config.ini");
        if (!extra.empty())
            home_.WriteFile("config.ini", home_.ReadFile("config.ini") + extra);
    }

    // Looks the child up by objectName among all descendants. qFatal stops the whole binary, so no
    // caller ever dereferences a null widget.
    template <typename T>
    static T* Child(QWidget* parent, const char* name) {
        T* child = parent->findChild<T*>(name);
        if (!child)
            qFatal("no child %s", name);
        return child;
    }

    // Returns wartosc for one parametr of mat_cfg. The name is joined into the SQL text and is
    // only given constant flag names from this file.
    std::string Flag(const char* name) {
        return db_->Scalar(std::string("select wartosc from mat_cfg where parametr='") + name +
                           "'");
    }

    // Sends the key to the focused widget when it lies in the dialog's window, otherwise to the
    // dialog. Keys therefore follow focus changes: after address->setFocus(), Return reaches
    // edAdres.
    static void Key(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == dialog ? focus : dialog, key, mods);
    }

private slots:
    void initTestCase() { db_ = NewSchemaDatabase("settings", boxes_); }

    // Clears boxes_ so counts like size() == 1 only see boxes from the current test.
    void init() { boxes_.Clear(); }

    // Three flags are seeded and two are left absent. Ctrl+Q before pgInne was shown must leave
    // all five rows as they were, absent ones included. Once the page is shown, ' T ' counts as
    // set and 'x' as unset. The second Apply then writes every flag: ZAVUZADA stays T, VEX_NOFTR
    // unchecked gives N, absent VEX_AT_OEW gives N, VEX_AT_DZA 'x' gives N, checked VEX_AT_OFE
    // gives T.
    void applyWritesFlagsOnlyAfterInneWasShown() {
        db_->Exec(
            "delete from mat_cfg where parametr in "
            "('ZAVUZADA','VEX_NOFTR','VEX_AT_OEW','VEX_AT_DZA','VEX_AT_OFE')");
        db_->Exec("insert into mat_cfg(parametr, wartosc) values('ZAVUZADA', 'T')");
        db_->Exec("insert into mat_cfg(parametr, wartosc) values('VEX_NOFTR', ' T ')");
        db_->Exec("insert into mat_cfg(parametr, wartosc) values('VEX_AT_DZA', 'x')");
        WriteFixtureIni();
        auto config = LoadedConfig();
        TFUstawienia dialog(*config, nullptr);
        FocusIn(&dialog, &dialog);

        // Ctrl+Q applies without closing the dialog, as ctrlQAppliesAndAnulujKeepsIt also checks.
        Key(&dialog, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(dialog.Applied());
        QCOMPARE(Flag("ZAVUZADA"), std::string("T"));
        QCOMPARE(Flag("VEX_NOFTR"), std::string(" T "));
        QCOMPARE(Flag("VEX_AT_DZA"), std::string("x"));
        QCOMPARE(db_->ScalarInt("select count(*) from mat_cfg where parametr in "
                                "('VEX_AT_OEW','VEX_AT_OFE')"),
                 std::int64_t(0));

        dialog.ShowPage(TFUstawienia::pgInne);
        QVERIFY(dialog.FlagsPage()->Loaded());
        auto* noFooter = Child<QCheckBox>(&dialog, "VEX_NOFTR");
        QVERIFY(noFooter->isChecked());  // trimmed before the comparison
        QVERIFY(Child<QCheckBox>(&dialog, "ZAVUZADA")->isChecked());
        QVERIFY(!Child<QCheckBox>(&dialog, "VEX_AT_DZA")->isChecked());
        Child<QCheckBox>(&dialog, "VEX_AT_OFE")->setChecked(true);
        noFooter->setChecked(false);

        dialog.Apply();
        QVERIFY(dialog.Applied());
        const char* const expected[] = {"T", "N", "N", "N", "T"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Flag(kFlagNames[i]), std::string(expected[i]));
        QVERIFY(boxes_.shown.empty());
    }

    // The trigger fires on every transaction commit. The existing VEX_AT_OFE row is deleted first
    // so that only the dialog's write can make the commit fail.
    void refusedCommitOfAFlagIsShownAndKeepsTheDialogOpen() {
        // The database refuses to commit VEX_AT_OFE = 'T'.
        db_->Exec("delete from mat_cfg where parametr = 'VEX_AT_OFE'");
        db_->Exec("create exception e_zz_refused 'commit refused by the database'");
        db_->Exec(
            "create trigger t_zz_refuse_commit on transaction commit as begin "
            "if (exists(select 1 from mat_cfg where parametr = 'VEX_AT_OFE' and wartosc = 'T')) "
            "then exception e_zz_refused; end");
        // Database triggers take effect in attachments made after them.
        attachment_pool::Discard("");
        WriteFixtureIni();
        auto config = LoadedConfig();
        {
            // The dialog lives in its own scope so it is destroyed before mat_cfg is checked and
            // the trigger is dropped.
            TFUstawienia dialog(*config, nullptr);
            FocusIn(&dialog, &dialog);
            dialog.ShowPage(TFUstawienia::pgInne);
            QVERIFY(dialog.FlagsPage()->Loaded());
            Child<QCheckBox>(&dialog, "VEX_AT_OFE")->setChecked(true);
            QTest::mouseClick(Child<QPushButton>(&dialog, "btnZatwierdz"), Qt::LeftButton);
            QVERIFY(!dialog.Applied());
            QVERIFY(dialog.isVisible());
            QCOMPARE(boxes_.shown.size(), std::size_t(1));
            QCOMPARE(int(boxes_.shown[0].kind), int(BoxKind::Error));
            QVERIFY2(
                boxes_.shown[0].text.find("commit refused by the database") != std::string::npos,
                boxes_.shown[0].text.c_str());
        }
        // No row means the refused write was rolled back, not left half-committed.
        QCOMPARE(db_->ScalarInt("select count(*) from mat_cfg where parametr = 'VEX_AT_OFE'"),
                 std::int64_t(0));
        // Trigger and exception must be removed, or every later commit that leaves VEX_AT_OFE =
        // 'T' would fail.
        db_->Exec("drop trigger t_zz_refuse_commit");
        db_->Exec("drop exception e_zz_refused");
    }

    // Ctrl+Q applies and keeps the dialog open; Anuluj then rejects it but does not undo what was
    // applied. The server text is expected trimmed, both in the running config and in the re-read
    // file.
    void ctrlQAppliesAndAnulujKeepsIt() {
        WriteFixtureIni();
        auto config = LoadedConfig();
        TFUstawienia dialog(*config, nullptr);
        FocusIn(&dialog, &dialog);
        dialog.ShowPage(TFUstawienia::pgSmtp);
        auto* server = Child<QLineEdit>(&dialog, "edSmtpSerwer");
        server->setText("  smtp.example.test ");
        Child<QLineEdit>(&dialog, "edSmtpPort")->setText("2525");
        Child<QLineEdit>(&dialog, "edSmtpPass")->setText("tajne");
        server->setFocus();
        Key(&dialog, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.Applied());

        QTest::mouseClick(Child<QPushButton>(&dialog, "btnAnuluj"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(config->Values().smtpsrv, std::string("smtp.example.test"));
        auto reread = LoadedConfig();
        QCOMPARE(reread->Values().smtpsrv, std::string("smtp.example.test"));
        QCOMPARE(reread->Values().smtpport, 2525);
        QCOMPARE(reread->Values().smtppass, std::string("tajne"));
        // The re-read config returns the SMTP password, yet its plain text is not in config.ini,
        // so it is stored in another form.
        QVERIFY(home_.ReadFile("config.ini").find("tajne") == std::string::npos);
    }

    // A hand-written CRLF file with a comment line, an unknown key and a second section. The
    // missing databaseloc loads as "ERR", yet the dialog shows it as empty. Apply then writes it
    // as an empty value and keeps every other line.
    void missingKeyShowsEmptyAndKeepsOtherLines() {
        home_.WriteFile("config.ini",
                        "; notatka operatora\r\n[config]\r\ndatabaseip=10.1.1.1\r\n"
                        "login=SYSDBA\r\nwlasny=zostaje\r\n[inna]\r\nklucz=wartosc\r\n");
        auto config = LoadedConfig();
        QCOMPARE(config->Values().databaseloc, std::string("ERR"));
        TFUstawienia dialog(*config, nullptr);
        FocusIn(&dialog, &dialog);
        QCOMPARE(Child<QLineEdit>(&dialog, "edLokalizacja")->text(), QString());
        QCOMPARE(Child<QLineEdit>(&dialog, "edHaslo")->text(), QString());
        QCOMPARE(Child<QLineEdit>(&dialog, "edAdres")->text(), QString("10.1.1.1"));
        dialog.Apply();
        QVERIFY(dialog.Applied());

        const std::string ini = home_.ReadFile("config.ini");
        for (const char* line : {"; notatka operatora", "wlasny=zostaje", "[inna]", "klucz=wartosc",
                                 "databaseip=10.1.1.1"})
            QVERIFY2(ini.find(line) != std::string::npos, line);
        // Either line ending is accepted for the rewritten key.
        QVERIFY(ini.find("databaseloc=\r\n") != std::string::npos ||
                ini.find("databaseloc=\n") != std::string::npos);
        QCOMPARE(LoadedConfig()->Values().databaseloc, std::string());
    }

    // An empty port fails integer parsing, so Apply stops with one error box. config.ini stays
    // byte-identical and the running config keeps login and SMTP server despite the edits.
    void portThatIsNotANumberStopsApply() {
        WriteFixtureIni();
        const std::string before = home_.ReadFile("config.ini");
        auto config = LoadedConfig();
        TFUstawienia dialog(*config, nullptr);
        FocusIn(&dialog, &dialog);
        const ConfigValues running = config->Values();
        Child<QLineEdit>(&dialog, "edUzytkownik")->setText("INNY");
        Child<QLineEdit>(&dialog, "edSmtpSerwer")->setText("nowy.serwer");
        Child<QLineEdit>(&dialog, "edSmtpPort")->clear();
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnZatwierdz"), Qt::LeftButton);
        QVERIFY(!dialog.Applied());
        QVERIFY(dialog.isVisible());
        QCOMPARE(boxes_.shown.size(), std::size_t(1));
        QCOMPARE(int(boxes_.shown[0].kind), int(BoxKind::Error));
        QCOMPARE(boxes_.shown[0].text, std::string("'' nie jest poprawną liczbą całkowitą"));
        QCOMPARE(home_.ReadFile("config.ini"), before);
        // Nothing reached the running program: "Anuluj" leaves it as it was.
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnAnuluj"), Qt::LeftButton);
        QCOMPARE(config->Values().login, running.login);
        QCOMPARE(config->Values().smtpsrv, running.smtpsrv);
        // Guards the check above: the fixture values must differ from the typed ones, or the
        // comparisons would prove nothing.
        QVERIFY(running.login != "INNY" && running.smtpsrv != "nowy.serwer");
    }

    // Leaving edAdres with a colon in it shows an error box, clears the field and puts focus back
    // on it. A backslash is refused the same way.
    void addressWithColonIsRefused() {
        auto config = LoadedConfig();
        TFUstawienia dialog(*config, nullptr);
        auto* address = Child<QLineEdit>(&dialog, "edAdres");
        auto* location = Child<QLineEdit>(&dialog, "edLokalizacja");
        FocusIn(&dialog, address);
        QTest::keyClicks(address, "127.0.0.1:3050");
        Key(&dialog, Qt::Key_Return);  // Enter moves on, which leaves the field
        QCOMPARE(boxes_.shown.size(), std::size_t(1));
        QCOMPARE(boxes_.shown[0].text, std::string("Błędny adres!"));
        QCOMPARE(int(boxes_.shown[0].kind), int(BoxKind::Error));
        QCOMPARE(address->text(), QString());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(address));

        boxes_.Clear();
        QTest::keyClicks(address, "serwer\\baza");
        // Moving focus with TabFocusReason makes edAdres lose focus, which runs its check as a Tab
        // press would.
        location->setFocus(Qt::TabFocusReason);
        QCOMPARE(boxes_.shown.size(), std::size_t(1));
        QCOMPARE(address->text(), QString());

        // Location gets focus first, so moving on to chBalloon is what triggers its cleanup.
        location->setFocus(Qt::TabFocusReason);
        location->setText("//var//lib///zz.fdb");
        Child<QCheckBox>(&dialog, "chBalloon")->setFocus(Qt::TabFocusReason);
        // Each "//" becomes "/" scanning left to right, so "//var//lib///zz.fdb" gives
        // "/var/lib//zz.fdb": the run of three slashes keeps two.
        QCOMPARE(location->text(), QString("/var/lib//zz.fdb"));
    }

    // The dialog opens on pgBaza with focus on edAdres. Return and Down move to the next field, Up
    // to the previous one, and PageDown jumps to btnZatwierdz. Alt+Down and Alt+Up change page in
    // the list. From pgModuly the pages go pgSmtp, then pgInne, where the third press meets the
    // end.
    void keysMoveFocusAndPages() {
        auto config = LoadedConfig();
        TFUstawienia dialog(*config, nullptr);
        FocusIn(&dialog, &dialog);
        auto* list = Child<QTreeWidget>(&dialog, "tvStrony");
        QCOMPARE(dialog.CurrentPage(), int(TFUstawienia::pgBaza));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("edAdres"));
        QCOMPARE(list->visualItemRect(list->topLevelItem(0)).height(), 22);

        auto* address = Child<QLineEdit>(&dialog, "edAdres");
        address->setFocus();
        Key(&dialog, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("edLokalizacja"));
        Key(&dialog, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("edUzytkownik"));
        Key(&dialog, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("edLokalizacja"));
        Key(&dialog, Qt::Key_PageDown);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("btnZatwierdz"));

        Key(&dialog, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(dialog.CurrentPage(), int(TFUstawienia::pgModuly));
        QCOMPARE(list->currentItem()->text(0), QString("Moduły"));
        Key(&dialog, Qt::Key_Down, Qt::AltModifier);
        Key(&dialog, Qt::Key_Down, Qt::AltModifier);
        Key(&dialog, Qt::Key_Down, Qt::AltModifier);  // stays on the last page
        QCOMPARE(dialog.CurrentPage(), int(TFUstawienia::pgInne));
        Key(&dialog, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(dialog.CurrentPage(), int(TFUstawienia::pgSmtp));
        // The chosen item keeps its highlight while the list has no focus.
        QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
                 list->palette().color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::HighlightedText),
                 QColor(Qt::white));

        // Esc cancels; so does Enter on "Anuluj".
        {
            // Esc is tried on a second dialog in its own scope, so the main dialog stays open for
            // the Anuluj check.
            TFUstawienia other(*config, nullptr);
            FocusIn(&other, &other);
            Key(&other, Qt::Key_Escape);
            QCOMPARE(other.result(), int(QDialog::Rejected));
            QVERIFY(!other.isVisible());
        }
        // Focus is set on the main dialog again, since the second dialog took it.
        FocusIn(&dialog, &dialog);
        Child<QPushButton>(&dialog, "btnAnuluj")->setFocus();
        Key(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(boxes_.shown.empty());
    }

    // Enter on btnZatwierdz applies, accepts and closes, then shows a single box asking for a
    // restart. The unchecked chBalloon must be in the saved file.
    void enterOnZatwierdzAppliesClosesAndAsksForRestart() {
        WriteFixtureIni();
        auto config = LoadedConfig();
        TFUstawienia dialog(*config, nullptr);
        FocusIn(&dialog, &dialog);
        Child<QCheckBox>(&dialog, "chBalloon")->setChecked(false);
        Child<QPushButton>(&dialog, "btnZatwierdz")->setFocus();
        Key(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(boxes_.shown.size(), std::size_t(1));
        QCOMPARE(boxes_.shown[0].text,
                 std::string("Uruchom ponownie aplikację aby wczytać nowy config."));
        QCOMPARE(boxes_.shown[0].caption, std::string("Plik konfiguracyjny"));
        QCOMPARE(LoadedConfig()->Values().BalloonTip, false);
    }

    // AppConfig points at an address with no server, so both database pages fail: one error box
    // each, within 3 s in total. The modules grid is empty with editing disabled, and the flags
    // page stays unloaded. AppConfig is restored before Apply, yet ZAVUZADA keeps 'T' because an
    // unloaded page writes nothing.
    void unreachableDatabaseIsReportedAndWritesNothing() {
        db_->Exec("update mat_cfg set wartosc='T' where parametr='ZAVUZADA'");
        const ConfigValues fixture = AppConfig().Values();
        ConfigValues away = fixture;
        away.databaseip = "127.0.0.2";  // nothing listens there
        AppConfig().SetValues(away);
        WriteFixtureIni();
        auto config = LoadedConfig();
        {
            TFUstawienia dialog(*config, nullptr);
            FocusIn(&dialog, &dialog);
            QElapsedTimer clock;
            clock.start();
            dialog.ShowPage(TFUstawienia::pgModuly);
            dialog.ShowPage(TFUstawienia::pgInne);
            QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(boxes_.shown.size(), std::size_t(2));
            for (const ShownBox& box : boxes_.shown)
                QCOMPARE(int(box.kind), int(BoxKind::Error));
            QCOMPARE(dialog.ModulesPage()->Grid()->model()->rowCount(), 0);
            QVERIFY(!dialog.ModulesPage()->findChild<QAction*>("actEdit")->isEnabled());
            QVERIFY(!dialog.FlagsPage()->Loaded());
            Child<QCheckBox>(&dialog, "ZAVUZADA")->setChecked(false);
            AppConfig().SetValues(fixture);
            dialog.Apply();
            QVERIFY(dialog.Applied());
        }
        // Restored again after the dialog is gone, so the later tests see the fixture's connection
        // values.
        AppConfig().SetValues(fixture);
        QCOMPARE(Flag("ZAVUZADA"), std::string("T"));
    }

    void passwordsAreMasked() {
        // The one-argument constructor builds the dialog without a config; only static properties
        // are checked.
        TFUstawienia dialog(nullptr);
        for (const char* name : {"edHaslo", "edSmtpPass"})
            QCOMPARE(Child<QLineEdit>(&dialog, name)->echoMode(), QLineEdit::Password);
        QCOMPARE(Child<QPushButton>(&dialog, "btnAnuluj")->toolTip(), QString("Anuluj zmiany"));
        QCOMPARE(dialog.windowTitle(), QString("Ustawienia"));
    }

    // A location of " " counts as missing, so all four fields are listed, each after a "\r".
    void connectionTestWithEmptyFieldsListsAllFour() {
        TFUst1 page;
        page.Load(DbValues("", " ", "", ""));
        QTest::mouseClick(Child<QPushButton>(&page, "btnTest"), Qt::LeftButton);
        QCOMPARE(boxes_.shown.size(), std::size_t(1));
        QCOMPARE(boxes_.shown[0].caption, std::string("Uzupełnij dane"));
        QCOMPARE(boxes_.shown[0].text,
                 std::string("Brak danych:\radres serwera\rlokalizacja bazy danych\r"
                             "uzytkownik bazy\rhasło bazy"));
    }

    // Each case loads one page and runs TestConnection directly. It expects exactly one box of the
    // given kind whose text starts with expectedStart.
    void connectionTestReportsOutcome() {
        const ConfigValues fixture = AppConfig().Values();
        struct Case {
            const char* name;
            std::string server;
            std::string password;
            const char* expectedStart;
            BoxKind kind;
        };
        const Case cases[] = {
            {"reachable", fixture.databaseip, fixture.pass, "Połączenie udane!\rOdpowiedź w ciągu ",
             BoxKind::Information},
            // The server listens on 127.0.0.1 only: 127.0.0.2 has a closed port 3050.
            {"closed port", "127.0.0.2", fixture.pass,
             "Połączenie nieudane!\rNie można połączyć się z hostem=[127.0.0.2:3050]",
             BoxKind::Error},
            {"wrong password", fixture.databaseip, "zle-haslo", "Połączenie nieudane!\r",
             BoxKind::Error},
        };
        for (const Case& c : cases) {
            boxes_.Clear();
            TFUst1 page;
            page.Load(DbValues(c.server, fixture.databaseloc, fixture.login, c.password));
            QElapsedTimer clock;
            clock.start();
            page.TestConnection();
            const qint64 elapsed = clock.elapsed();
            QVERIFY2(boxes_.shown.size() == 1, c.name);
            QVERIFY2(boxes_.shown[0].kind == c.kind, c.name);
            // rfind with position 0 only matches at the start, so this is a prefix check.
            QVERIFY2(boxes_.shown[0].text.rfind(c.expectedStart, 0) == 0,
                     boxes_.shown[0].text.c_str());
            // A closed port must be reported in under a second, not after a long connect timeout.
            if (std::string(c.name) == "closed port")
                QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
            // A success message ends with the time in seconds with two decimals, e.g. "w ciągu
            // 0.04s.".
            if (c.kind == BoxKind::Information)
                QVERIFY(QString::fromStdString(boxes_.shown[0].text)
                            .contains(QRegularExpression("w ciągu \\d+\\.\\d\\ds\\.$")));
        }
    }
};

// Expands to main(): it picks the offscreen platform unless QT_QPA_PLATFORM is set, and creates
// TempHome before QApplication. It then passes TempHome to the test class and runs it with
// QTest::qExec.
ZZ_SETTINGS_TEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
