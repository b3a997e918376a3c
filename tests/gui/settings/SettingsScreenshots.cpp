// Pictures of the settings windows for a person to look at: the four pages
// of the dialog, the module editor and the contractor picker, written as PNG
// files into the folder given as the first argument. Run by screenshots.sh
// under Xvfb; needs the local Firebird server.
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/DbAdapter.h"
#include "gui/settings/ContractorPicker.h"
#include "gui/settings/ModuleEditor.h"
#include "gui/settings/ModuleListPage.h"
#include "gui/settings/SettingsDialog.h"
#include "tests/gui/settings/SettingsTestSupport.h"
#include "tests/support/db/HostDatabase.h"

using namespace zz;
using namespace zz::test;

namespace {

// Runs 20 rounds of event processing, each followed by a 15 ms wait (about 300 ms in all), so that
// pending layout, paint and timer work is done before a window is grabbed.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(15);
    }
}

// Takes the picture from the screen by window id and falls back to the widget's own rendering when
// that grab is null or narrower than 10 pixels. It prints "wrote" or "FAILED" with the path and
// returns whether the PNG was saved, so main can fold every result into its exit code.
bool Save(QWidget* window, const QString& folder, const QString& name) {
    Settle();
    QPixmap shot = window->screen()->grabWindow(window->winId());
    if (shot.isNull() || shot.width() < 10)
        shot = window->grab();
    const QString path = folder + "/" + name + ".png";
    const bool ok = shot.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Made before anything reads the program folder: it points ZAVUZADA_HOME at a fresh folder
    // that already has plugins/ in it. Being the first local, it is destroyed last, after the
    // windows and the database.
    TempHome home;
    QApplication app(argc, argv);
    // With no argument the pictures go to the system's temporary folder; mkpath also creates
    // nested folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(folder);
    // Creates empty files under the plugin names that the module rows below refer to, so those
    // names exist in the program's plugins folder.
    for (const char* plugin : {"faktura.php", "wz_tekst.so", "edi.php"})
        std::ofstream(home.Path() + "plugins/" + plugin) << "";

    // Registers itself as the message box handler. NewSchemaDatabase installs it again after the
    // schema, because InstallSchema restores the default handler.
    RecordedBoxes boxes;
    auto db = NewSchemaDatabase("shots", boxes);
    db->Exec("update mat_cfg set wartosc='T' where parametr='ZAVUZADA'");
    db->Exec("insert into mat_cfg(parametr, wartosc) values('VEX_AT_OEW', 'T')");
    const char* const modules[] = {
        "1, 1, 'WZ,FV', 'wz_tekst.so', 'sfEMail', 'biuro@zurawik.example.com', 'kmOdb', 'T'",
        "2, 2, 'FV,PA', 'faktura.php', 'sfFtp', ' ', 'kmOdb', 'N'",
        "3, 7, 'ZD', 'edi.php', 'sfEMail', 'handel@swidnica.example.com', 'kmDos', 'N'",
    };
    // Each row's first eight values come from the array, in column order MODID through ZIP. The
    // same FTP, message and SMTP tail is appended to every row.
    for (const char* m : modules)
        db->Exec(std::string("insert into vex_mod(MODID, KON, DOKMASK, PLUGNAME, SENDFORM, "
                             "EMAIL, KONMODE, ZIP, FTP_HOST, FTP_PORT, FTP_USER, FTP_PASS, "
                             "EMAIL_SUBJECT, EMAIL_MSG, SMTP_DEDICATED, SMTP_HOST, SMTP_PORT, "
                             "SMTP_EMAIL, SMTP_USER, SMTP_PASS) values(") +
                 m +
                 ", 'ftp.example.com', 21, 'jan', 'x', 'Dokumenty od firmy <FRMLOGO>', "
                 "'Dokumenty w załączniku.', 'N', ' ', 0, ' ', ' ', ' ')");
    // The global SMTP account is written through AppConfig before the dialog is constructed. The
    // non-ASCII sender and password then appear on the SMTP page's picture.
    ConfigValues values = AppConfig().Values();
    values.smtpsrv = "poczta.hurtpol.example.com";
    values.smtpport = 587;
    values.smtpfrom = "zamówienia@hurtpol.example.com";
    values.smtplogin = "zamowienia";
    values.smtppass = "hasło";
    AppConfig().SetValues(values);

    // Combined with &=, so one failed save makes the exit code 1 while every remaining picture is
    // still attempted.
    bool ok = true;
    {
        // Scoped so the dialog is closed and destroyed before the adapter and the other windows
        // are created.
        TFUstawienia dialog(nullptr);
        dialog.show();
        const char* const names[] = {"1-baza-danych", "2-moduly", "3-smtp", "4-inne"};
        // Page indexes 0 to 3 pair with the four file names in order.
        for (int page = 0; page < 4; ++page) {
            dialog.ShowPage(page);
            ok &= Save(&dialog, folder, names[page]);
        }
        dialog.reject();
    }
    {
        // Connects to whatever ConfiguredDatabase yields. NewSchemaDatabase pointed the
        // configuration at the fixture, so the editor and the picker read the modules inserted
        // above.
        TDbAdapter adapter{ConfiguredDatabase()};
        adapter.Silent = true;
        adapter.Connect();
        TFUstMod editor(&adapter);
        // Starts from the default form and overrides only the fields the e-mail picture needs.
        TModuleForm form = NewModuleForm();
        form.Kon = "1";
        form.Mask = "WZ,FV";
        form.Plugin = "wz_tekst.so";
        form.Email = "Zdzisław Gęślarz <biuro@zurawik.example.com>";
        editor.SetForm(form);
        editor.show();
        ok &= Save(&editor, folder, "5-edytor-email");
        // The same editor is filled again with the FTP way of sending, so the second picture shows
        // the FTP fields.
        form.SendForm = "FTP";
        form.FtpHost = "ftp.świdnica.example.com";
        form.FtpPort = "21";
        form.FtpUser = "łukasz";
        form.FtpPass = "tajne";
        editor.SetForm(form);
        ok &= Save(&editor, folder, "6-edytor-ftp");
        editor.reject();

        // Shares the already connected adapter with the editor above.
        TFUstKonList picker(&adapter);
        // The grid must hold keyboard focus, or the typed key would go elsewhere.
        FocusIn(&picker, picker.Grid());
        Settle();
        // Selects row 0, column 2 before typing, so the typed letter acts on that column of the
        // grid.
        picker.Grid()->setCurrentIndex(picker.Grid()->model()->index(0, 2));
        // "Ś" is outside ASCII: TypeText sends it as Qt::Key_unknown with the character as the
        // event's text.
        TypeText(picker.Grid(), "Ś");
        ok &= Save(&picker, folder, "7-wybor-kontrahenta");
        picker.reject();
    }
    // Nonzero when any PNG failed to save.
    return ok ? 0 : 1;
}
