// The module list page, the module editor and their stored form, against a
// fixture database with the schema installed.
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <fstream>

#include "base/Error.h"
#include "config/Config.h"
#include "gui/settings/ContractorPicker.h"
#include "gui/settings/ModuleEditor.h"
#include "gui/settings/ModuleGrid.h"
#include "gui/settings/ModuleListPage.h"
#include "gui/settings/MyComb.h"
#include "gui/settings/SettingsDialog.h"
#include "tests/gui/settings/SettingsMain.h"
#include "tests/support/db/HostDatabase.h"

using namespace zz;
using namespace zz::test;

// The slots share one schema database, the recorded message boxes and a copy of the configuration;
// most tests empty vex_mod first and insert their own modules.
class ModuleEditorTest : public QObject {
    Q_OBJECT

public:
    // The home reference lets initTestCase place plugin files in its plugins directory.
    explicit ModuleEditorTest(TempHome& home) : home_(home) {}

private:
    TempHome& home_;
    std::unique_ptr<HostDatabase> db_;
    RecordedBoxes boxes_;
    // config_ is given AppConfig's loaded values in initTestCase.
    TConfig config_{TConfig::NoLoad{}};  // Apply never touches AppConfig()

    template <typename T>
    static T* Child(QWidget* parent, const char* name) {
        // qFatal stops the run when no child has that object name, so a renamed widget fails
        // loudly instead of being dereferenced as null.
        T* child = parent->findChild<T*>(name);
        if (!child)
            qFatal("no child %s", name);
        return child;
    }

    // Returns one vex_mod column of a module as text, e.g. Column(1, "KON") gives "1" after the
    // first insert below; the column name goes into the SQL as given.
    std::string Column(int modid, const std::string& column) {
        return db_->Scalar("select " + column +
                           " from vex_mod where modid=" + std::to_string(modid));
    }

    // Scans column 0 for the MODID and returns -1 when the module is not in the grid.
    static int RowOf(TFUst2* page, int modid) {
        QAbstractItemModel* model = page->Grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toInt() == modid)
                return r;
        return -1;
    }

    static QString Cell(TFUst2* page, int modid, int column) {
        return page->Grid()->model()->index(RowOf(page, modid), column).data().toString();
    }

    // A dialog on the "Moduły" page with the current row on modid.
    std::unique_ptr<TFUstawienia> ModulesDialog(int modid = -1) {
        // The default -1 leaves the current row as the page set it; the grid takes focus last so
        // key clicks reach it.
        auto dialog = std::make_unique<TFUstawienia>(config_, nullptr);
        FocusIn(dialog.get(), dialog.get());
        dialog->ShowPage(TFUstawienia::pgModuly);
        TFUst2* page = dialog->ModulesPage();
        if (modid >= 0)
            page->Grid()->setCurrentIndex(page->Grid()->model()->index(RowOf(page, modid), 0));
        FocusIn(dialog.get(), page->Grid());
        return dialog;
    }

    // Writes a full row in the form the editor stores one: blanks as a single space, ports 0, KON
    // 2, mask WZ and e-mail sending; plugin and konmode go in as given, without the editor's
    // checks.
    void InsertModule(int modid, const std::string& plugin, const std::string& konmode = "kmOdb") {
        db_->Exec(
            "insert into vex_mod(MODID, KON, DOKMASK, PLUGNAME, SENDFORM, EMAIL, FTP_HOST, "
            "FTP_PORT, FTP_USER, FTP_PASS, EMAIL_SUBJECT, EMAIL_MSG, ZIP, SMTP_DEDICATED, "
            "SMTP_HOST, SMTP_PORT, SMTP_EMAIL, SMTP_USER, SMTP_PASS, KONMODE) values(" +
            std::to_string(modid) + ", 2, 'WZ', '" + plugin +
            "', 'sfEMail', 'a@b.pl', ' ', 0, ' ', ' ', 'Temat', 'Tresc', 'N', 'N', ' ', 0, "
            "' ', ' ', ' ', '" +
            konmode + "')");
    }

private slots:
    void initTestCase() {
        db_ = NewSchemaDatabase("modules", boxes_);
        config_.SetValues(AppConfig().Values());
        // Four files go into the plugins directory; the editor lists the .dll, .so and .php ones
        // and leaves out opis.txt.
        std::ofstream(home_.Path() + "plugins/faktura.php") << "<?php\n";
        std::ofstream(home_.Path() + "plugins/wz.so") << "";
        std::ofstream(home_.Path() + "plugins/stary.dll") << "";
        std::ofstream(home_.Path() + "plugins/opis.txt") << "";
    }

    void init() {
        boxes_.Clear();
        // Leftover yes/no answers are cleared too, so one test's answers cannot reach the next.
        boxes_.answers.clear();
    }

    void storedFormRules() {
        // Starts from the editor's defaults and overrides only the fields under test.
        TModuleForm form = NewModuleForm();
        form.Kon = " 12 ";
        form.Mask = "  FV,PA ";
        form.Plugin = "wz.so";
        form.SmtpPort = "";
        form.FtpPort = "";
        form.Email = "   ";
        form.SmtpHost = std::string(300, 'h');
        form.FtpUser = std::string(255, 'u') + "ąę";  // cut counts Windows-1250 characters
        form.Subject = std::string(127, 's') + "ść";
        TModuleRow row = RowFromForm(form);
        // KON and the mask are trimmed, empty ports become 0, and an e-mail of spaces is stored as
        // a single space, like the other empty text fields.
        QCOMPARE(row.KON, 12);
        QCOMPARE(row.KONMODE, std::string("kmOdb"));
        QCOMPARE(row.DOKMASK, std::string("FV,PA"));
        QCOMPARE(row.SENDFORM, std::string("sfEMail"));
        QCOMPARE(row.ZIP, std::string("N"));
        QCOMPARE(row.SMTP_DEDICATED, std::string("N"));
        QCOMPARE(row.EMAIL, std::string(" "));
        for (const std::string* text :
             {&row.SMTP_EMAIL, &row.SMTP_USER, &row.SMTP_PASS, &row.FTP_HOST, &row.FTP_PASS})
            QCOMPARE(*text, std::string(" "));
        QCOMPARE(row.SMTP_PORT, 0);
        QCOMPARE(row.FTP_PORT, 0);
        // The SMTP host is cut from 300 to 256 characters.
        QCOMPARE(row.SMTP_HOST, std::string(256, 'h'));
        // 255 u plus ą makes 256 characters, the same limit as the host, so ę is cut.
        QCOMPARE(row.FTP_USER, std::string(255, 'u') + "ą");
        // The subject limit is 128: 127 s plus ś.
        QCOMPARE(row.EMAIL_SUBJECT, std::string(127, 's') + "ś");
        // The default message is stored with CRLF line ends.
        QCOMPARE(row.EMAIL_MSG, "Dokumenty w załączniku.\r\n\r\n" + std::string(37, '=') +
                                    "\r\n<FRMLOGO>\r\n<FRMADRES>");

        form.KonMode = "DOSTAWCA";
        form.SendForm = "FTP";
        // The display names DOSTAWCA and FTP map to kmDos and sfFtp; an unknown display kind
        // throws instead of being stored.
        QCOMPARE(RowFromForm(form).KONMODE, std::string("kmDos"));
        QCOMPARE(RowFromForm(form).SENDFORM, std::string("sfFtp"));
        form.KonMode = "INNY";
        QVERIFY_THROWS_EXCEPTION(Error, RowFromForm(form));

        // The reverse direction also refuses an unknown stored kind, with this exact message.
        row.KONMODE = "kmXyz";
        try {
            FormFromRow(row);
            QFAIL("an unknown kind must not open");
        } catch (const Error& e) {
            QCOMPARE(std::string(e.what()), std::string("Błąd tłumaczenia rodzaju kontrahenta"));
        }
        // Cell text for stored codes: an unknown code shows ERR, and an empty one stays empty.
        for (const auto& [stored, shown] : {std::pair{"sfEMail", "EMail"},
                                            {"sfFtp", "FTP"},
                                            {"kmOdb", "Odbiorca"},
                                            {"kmDos", "Dostawca"},
                                            {"kmXyz", "ERR"},
                                            {"", ""}})
            QCOMPARE(ModuleCellText(stored), std::string(shown));
    }

    void newEditorDefaultsAndPlugins() {
        TFUstMod editor(nullptr);
        const TModuleForm form = editor.Form();
        // A new editor's form holds the display names ODBIORCA and EMail, the plugin Brak, and
        // ports as the text 0.
        QCOMPARE(form.KonMode, std::string("ODBIORCA"));
        QCOMPARE(form.Plugin, std::string("Brak"));
        QCOMPARE(form.SendForm, std::string("EMail"));
        QCOMPARE(form.Subject, std::string("Dokumenty od firmy <FRMLOGO>"));
        // The message box uses plain newlines, while the stored message uses CRLF.
        QCOMPARE(
            Child<QPlainTextEdit>(&editor, "mmTresc")->toPlainText(),
            QString("Dokumenty w załączniku.\n\n%1\n<FRMLOGO>\n<FRMADRES>").arg(QString(37, '=')));
        QCOMPARE(form.SmtpPort, std::string("0"));
        QCOMPARE(form.FtpPort, std::string("0"));
        QCOMPARE(editor.windowTitle(), QString("Konfigurator modułów"));

        auto* plugins = Child<TMyComb>(&editor, "cbWtyczka");
        QStringList items;
        for (int i = 0; i < plugins->count(); ++i)
            items << plugins->itemText(i);
        // Brak comes first, then the plugin files in this order; opis.txt is not listed.
        QCOMPARE(items, QStringList({"Brak", "stary.dll", "wz.so", "faktura.php"}));
        for (const char* name : {"edSmtpPass", "edFtpPass"})
            QCOMPARE(Child<QLineEdit>(&editor, name)->echoMode(), QLineEdit::Password);

        // The send form picks the panel.
        FocusIn(&editor, &editor);
        auto* sendForm = Child<TMyComb>(&editor, "cbFormaWysylki");
        // The editor is shown first, since isVisible is false for widgets of a hidden window;
        // index 0 (EMail) shows the SMTP panel and index 1 (FTP) the FTP panel.
        QVERIFY(Child<QWidget>(&editor, "pnSmtp")->isVisible());
        QVERIFY(!Child<QWidget>(&editor, "pnFtp")->isVisible());
        sendForm->setCurrentIndex(1);
        QVERIFY(Child<QWidget>(&editor, "pnFtp")->isVisible());
        QVERIFY(!Child<QWidget>(&editor, "pnSmtp")->isVisible());
        editor.reject();
    }

    void maskFieldFiltersKeys() {
        TFUstMod editor(nullptr);
        auto* mask = Child<QLineEdit>(&editor, "edMaska");
        FocusIn(&editor, mask);
        // Letters are upper-cased as typed.
        QTest::keyClicks(mask, "fv,pa");
        QCOMPARE(mask->text(), QString("FV,PA"));
        // Semicolon, dot, space, percent and ą are dropped; parentheses, the ampersand and digits
        // pass below.
        TypeText(mask, ";. %ą");
        QCOMPARE(mask->text(), QString("FV,PA"));
        QTest::keyClicks(mask, "(z&9");
        QCOMPARE(mask->text(), QString("FV,PA(Z&9"));
        QTest::keyClick(mask, Qt::Key_Backspace);
        QCOMPARE(mask->text(), QString("FV,PA(Z&"));
        // Editing keys carry control characters on some platforms (X11: Delete
        // is U+007F, Backspace U+0008); they edit, never get dropped.
        const struct {
            // Each editing key is sent once with the text some platforms attach and once with
            // none; after is the field text expected after that key.
            Qt::Key key;
            char16_t character;
            const char* after;
        } editing[] = {
            {Qt::Key_Delete, u'\x7f', "V,PA(Z&"},
            {Qt::Key_Delete, u'\0', ",PA(Z&"},
            {Qt::Key_End, u'\0', ",PA(Z&"},
            {Qt::Key_Backspace, u'\b', ",PA(Z"},
        };
        // From the start of the field, Delete removes F and then V, End only moves the cursor, and
        // Backspace removes the final &.
        mask->setCursorPosition(0);
        for (const auto& e : editing) {
            const QString text = e.character ? QString(QChar(e.character)) : QString();
            QTest::sendKeyEvent(QTest::Press, mask, e.key, text, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, mask, e.key, text, Qt::NoModifier);
            QCOMPARE(mask->text(), QString(e.after));
        }
        mask->setText("FV,PA(Z&");
        // With Ctrl every key passes: pasting takes any text.
        QApplication::clipboard()->setText("wz;of");
        // Ctrl+V brings in WZ;OF upper-cased and keeps the semicolon that typing would drop.
        QTest::keyClick(mask, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(mask->text(), QString("FV,PA(Z&WZ;OF"));
        editor.reject();
    }

    void editorKeys() {
        TFUstMod editor(nullptr);
        FocusIn(&editor, &editor);
        auto* message = Child<QPlainTextEdit>(&editor, "mmTresc");
        auto* email = Child<QLineEdit>(&editor, "edEmail");
        message->setPlainText("a");
        message->setFocus();
        message->moveCursor(QTextCursor::End);
        // Return inside the message inserts a line break and keeps focus there.
        QTest::keyClick(message, Qt::Key_Return);
        QCOMPARE(message->toPlainText(), QString("a\n"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(message));
        email->setFocus();
        // In a single-line field Return moves on to the next control, Up goes back, and PageDown
        // jumps to the confirm button.
        QTest::keyClick(email, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("edTemat"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(email));
        QTest::keyClick(email, Qt::Key_PageDown);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("btnZatwierdz"));

        // Insert opens the list of a focused combo box; the first opening
        // with items makes it an ordinary combo box.
        auto* plugins = Child<TMyComb>(&editor, "cbWtyczka");
        QVERIFY(!plugins->Zwykly());
        plugins->setFocus();
        QTest::keyClick(plugins, Qt::Key_Insert);
        // Insert opened the list while items were present, so the combo box turned ordinary.
        QVERIFY(plugins->Zwykly());
        plugins->hidePopup();

        Child<QPushButton>(&editor, "btnAnuluj")->setFocus();
        // Return on the focused cancel button closes the editor as rejected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }

    void emptyComboActsAsButton() {
        TMyComb combo;
        int clicks = 0;
        QObject::connect(&combo, &TMyComb::OnButtonClick, [&] { ++clicks; });
        combo.show();
        // With no items, opening the list emits OnButtonClick instead of showing a list.
        combo.showPopup();
        QCOMPARE(clicks, 1);
        QVERIFY(!combo.Zwykly());
        // Both connections run on the next opening: the first counts clicks up to 2, the second
        // adds an item, which makes the combo box ordinary.
        QObject::connect(&combo, &TMyComb::OnButtonClick, [&] { combo.addItem("x"); });
        combo.showPopup();
        QCOMPARE(clicks, 2);
        QVERIFY(combo.Zwykly());
        combo.hidePopup();
        combo.showPopup();  // an ordinary combo box now
        // The count stays at 2, because an ordinary combo box no longer emits on opening.
        QCOMPARE(clicks, 2);
        combo.hidePopup();
    }

    void validationInOrder() {
        TFUstMod editor(nullptr);
        auto* kon = Child<TMyComb>(&editor, "cbKon");
        auto* mask = Child<QLineEdit>(&editor, "edMaska");
        auto* plugins = Child<TMyComb>(&editor, "cbWtyczka");
        struct Step {
            std::function<void()> change;
            const char* warning;
        };
        // Each step fixes the previous complaint, so each check is reached only after all earlier
        // ones pass: contractor number, mask, plugin, then whether the number is an integer. " 2 "
        // passes the first check, and plugin index 2 is wz.so in the list shown earlier.
        const Step steps[] = {
            {[] {}, "Proszę wpisać numer kontrahenta"},
            {[&] { kon->setEditText(" 2 "); }, "Proszę wpisać maskę dla dokumentów"},
            {[&] { mask->setText("FV"); }, "Proszę wybrać wtyczkę do obsługi zadania"},
            {[&] {
                 plugins->setCurrentIndex(2);
                 kon->setEditText("dwa");
             },
             "Numer kontrahenta musi być liczbą całkowitą"},
        };
        for (const Step& step : steps) {
            boxes_.Clear();
            step.change();
            // Each failing Validate shows exactly one warning box.
            QVERIFY(!editor.Validate());
            QCOMPARE(boxes_.shown.size(), std::size_t(1));
            QCOMPARE(boxes_.shown[0].text, std::string(step.warning));
            QCOMPARE(boxes_.shown[0].caption, std::string("Ostrzeżenie"));
            QCOMPARE(int(boxes_.shown[0].kind), int(BoxKind::Warning));
        }
        boxes_.Clear();
        // With 2 as the number every check passes and nothing is shown.
        kon->setEditText("2");
        QVERIFY(editor.Validate());
        QVERIFY(boxes_.shown.empty());
    }

    void addNumbersNewModulesAndStoresBlanks() {
        db_->Exec("delete from vex_mod");
        auto dialog = ModulesDialog();
        TFUst2* page = dialog->ModulesPage();
        // The table was emptied, so the grid starts with no rows.
        QCOMPARE(page->Grid()->model()->rowCount(), 0);

        // Fills only the required fields and leaves everything else at the defaults.
        auto fillAndConfirm = [](TFUstMod* editor) {
            Child<TMyComb>(editor, "cbKon")->setEditText("1");
            Child<QLineEdit>(editor, "edMaska")->setText("FV,PA");
            Child<TMyComb>(editor, "cbWtyczka")->setCurrentText("wz.so");
            editor->Confirm();
        };
        bool opened = false;
        // OnModal takes the editor that the Insert key opens as a modal dialog; opened shows that
        // the handler ran.
        OnModal<TFUstMod>(fillAndConfirm, &opened);
        QTest::keyClick(page->Grid(), Qt::Key_Insert);
        QVERIFY(opened);
        QVERIFY(boxes_.shown.empty());

        // The first module in an empty table gets MODID 1, and unfilled text fields are stored as
        // a single space.
        QCOMPARE(db_->ScalarInt("select count(*) from vex_mod"), std::int64_t(1));
        QCOMPARE(Column(1, "KON"), std::string("1"));
        QCOMPARE(Column(1, "KONMODE"), std::string("kmOdb"));
        QCOMPARE(Column(1, "PLUGNAME"), std::string("wz.so"));
        QCOMPARE(Column(1, "SENDFORM"), std::string("sfEMail"));
        for (const char* blank : {"EMAIL", "FTP_HOST", "FTP_USER", "FTP_PASS", "SMTP_HOST",
                                  "SMTP_EMAIL", "SMTP_USER", "SMTP_PASS"})
            QVERIFY2(Column(1, blank) == " ", blank);
        QCOMPARE(Column(1, "FTP_PORT"), std::string("0"));
        QCOMPARE(Column(1, "SMTP_PORT"), std::string("0"));
        QCOMPARE(Column(1, "EMAIL_SUBJECT"), std::string("Dokumenty od firmy <FRMLOGO>"));
        // The message is read as raw bytes, so the check covers the stored encoding and the CRLF
        // line ends rather than a decoded string.
        QCOMPARE(db_->ScalarBytes("select email_msg from vex_mod where modid=1"),
                 "Dokumenty w za\xb3\xb9\x63zniku.\r\n\r\n" + std::string(37, '=') +
                     "\r\n<FRMLOGO>\r\n<FRMADRES>");
        // Column 3 shows the contractor name looked up for KON 1 among customers; columns 2 and 5
        // show display names of the stored codes.
        QCOMPARE(Cell(page, 1, 3), QString("Sklep „Żurawik” Zdzisław Gęślarz"));
        QCOMPARE(Cell(page, 1, 2), QString("Odbiorca"));
        QCOMPARE(Cell(page, 1, 5), QString("EMail"));

        // Numbered after the highest MODID, also one written by someone else.
        InsertModule(10, "wz.so");
        // After the editor closes, the grid gets focus again so the second Insert reaches it.
        FocusIn(dialog.get(), page->Grid());
        OnModal<TFUstMod>(fillAndConfirm);
        QTest::keyClick(page->Grid(), Qt::Key_Insert);
        QCOMPARE(db_->ScalarInt("select max(modid) from vex_mod"), std::int64_t(11));
        // Three rows show that the grid reloaded, including row 10, which the page did not write.
        QCOMPARE(page->Grid()->model()->rowCount(), 3);
        QVERIFY(RowOf(page, 11) >= 0);
        QCOMPARE(page->Grid()->currentIndex().row(), RowOf(page, 1));  // back on the remembered row
    }

    void editRoundTripsEveryField() {
        db_->Exec("delete from vex_mod");
        InsertModule(5, "WZ.SO");
        // Row 5 is made current, so the Backspace below edits it.
        auto dialog = ModulesDialog(5);
        TFUst2* page = dialog->ModulesPage();

        // Every field differs from the defaults and many hold Polish letters, so a lost or swapped
        // field shows up in the comparisons.
        TModuleForm wanted;
        wanted.Kon = "2";
        wanted.KonMode = "ODBIORCA";
        wanted.Mask = "WZ,FV";
        wanted.Plugin = "faktura.php";
        wanted.SendForm = "FTP";
        wanted.Zip = true;
        wanted.Email = "Jan <jan@żuraw.pl>, b@c.pl";
        wanted.Subject = "Faktura <DOKUMENT> od <FRMLOGO>";
        wanted.Message = "Dzień dobry,\n\nw załączniku.";
        wanted.SmtpDedicated = true;
        wanted.SmtpHost = "smtp.żuraw.pl";
        wanted.SmtpPort = "587";
        wanted.SmtpEmail = "biuro@żuraw.pl";
        wanted.SmtpUser = "biuro";
        wanted.SmtpPass = "hasło smtp";
        wanted.FtpHost = "ftp.żuraw.pl";
        wanted.FtpPort = "2121";
        wanted.FtpUser = "łukasz";
        wanted.FtpPass = "hasło ftp";

        bool opened = false;
        OnModal<TFUstMod>(
            [&](TFUstMod* editor) {
                // The stored name matched without regard to case.
                QCOMPARE(Child<TMyComb>(editor, "cbWtyczka")->currentText(), QString("wz.so"));
                editor->SetForm(wanted);
                editor->Confirm();
            },
            &opened);
        // Backspace on the grid opens the editor for the current row.
        QTest::keyClick(page->Grid(), Qt::Key_Backspace);
        QVERIFY(opened);
        QVERIFY(boxes_.shown.empty());

        QCOMPARE(Column(5, "SENDFORM"), std::string("sfFtp"));
        // Both flags are stored as T.
        QCOMPARE(Column(5, "ZIP"), std::string("T"));
        QCOMPARE(Column(5, "SMTP_DEDICATED"), std::string("T"));
        QCOMPARE(Column(5, "FTP_PORT"), std::string("2121"));
        QCOMPARE(Column(5, "FTP_USER"), std::string("łukasz"));
        // The message goes in as raw bytes with CRLF line ends.
        QCOMPARE(db_->ScalarBytes("select email_msg from vex_mod where modid=5"),
                 std::string("Dzie\xf1 dobry,\r\n\r\nw za\xb3\xb9\x63zniku."));

        TFUstMod reopened(nullptr);
        // A fresh editor filled from the grid model's row for module 5 must give back every field
        // as it was set.
        reopened.FillFromRow(page->findChild<ModuleGridModel*>()->Rows().at(RowOf(page, 5)));
        const TModuleForm back = reopened.Form();
        const std::pair<std::string, std::string> fields[] = {{back.Kon, wanted.Kon},
                                                              {back.KonMode, wanted.KonMode},
                                                              {back.Mask, wanted.Mask},
                                                              {back.Plugin, wanted.Plugin},
                                                              {back.SendForm, wanted.SendForm},
                                                              {back.Email, wanted.Email},
                                                              {back.Subject, wanted.Subject},
                                                              {back.Message, wanted.Message},
                                                              {back.SmtpHost, wanted.SmtpHost},
                                                              {back.SmtpPort, wanted.SmtpPort},
                                                              {back.SmtpEmail, wanted.SmtpEmail},
                                                              {back.SmtpUser, wanted.SmtpUser},
                                                              {back.SmtpPass, wanted.SmtpPass},
                                                              {back.FtpHost, wanted.FtpHost},
                                                              {back.FtpPort, wanted.FtpPort},
                                                              {back.FtpUser, wanted.FtpUser},
                                                              {back.FtpPass, wanted.FtpPass}};
        for (const auto& [got, expected] : fields)
            QCOMPARE(got, expected);
        // The two flags are checked apart, since the pairs above hold only strings.
        QVERIFY(back.Zip && back.SmtpDedicated);
        QCOMPARE(Cell(page, 5, 5), QString("FTP"));
    }

    void choosingASupplierSetsDostawca() {
        db_->Exec("delete from vex_mod");
        InsertModule(3, "wz.so");
        auto dialog = ModulesDialog(3);
        TFUst2* page = dialog->ModulesPage();
        OnModal<TFUstMod>([](TFUstMod* editor) {
            // The picker handler is registered inside the editor's handler, before PickContractor
            // opens the picker as a second modal dialog.
            OnModal<TFUstKonList>([](TFUstKonList* picker) {
                QCOMPARE(picker->CurrentDictionary(), TFUstKonList::Customers);
                QCOMPARE(picker->Grid()->currentIndex().data().toInt(), 2);  // the module's KON
                // F3 moves to suppliers, where id 7 is made current and Return chooses it.
                QTest::keyClick(picker->Grid(), Qt::Key_F3);
                QCOMPARE(picker->CurrentDictionary(), TFUstKonList::Suppliers);
                QAbstractItemModel* rows = picker->Grid()->model();
                for (int r = 0; r < rows->rowCount(); ++r)
                    if (rows->index(r, 0).data().toInt() == 7)
                        picker->Grid()->setCurrentIndex(rows->index(r, 2));
                QTest::keyClick(picker->Grid(), Qt::Key_Return);
            });
            editor->PickContractor();
            // Choosing a supplier sets both the number and the kind shown.
            QCOMPARE(Child<TMyComb>(editor, "cbKon")->currentText(), QString("7"));
            QCOMPARE(Child<QLineEdit>(editor, "edRodzajKon")->text(), QString("DOSTAWCA"));
            editor->Confirm();
        });
        // Edit is called directly instead of through a key.
        page->Edit();
        QCOMPARE(Column(3, "KON"), std::string("7"));
        // The kind is stored as kmDos, and the grid takes the name from the supplier dictionary.
        QCOMPARE(Column(3, "KONMODE"), std::string("kmDos"));
        QCOMPARE(Cell(page, 3, 2), QString("Dostawca"));
        QCOMPARE(Cell(page, 3, 3), QString("Cukrownia „Świdnica” S.A."));
    }

    void removedPluginOpensWithBrakAndIsRefused() {
        db_->Exec("delete from vex_mod");
        InsertModule(4, "usuniety.so");
        auto dialog = ModulesDialog(4);
        OnModal<TFUstMod>([this](TFUstMod* editor) {
            // A stored plugin with no matching file opens as Brak.
            QCOMPARE(Child<TMyComb>(editor, "cbWtyczka")->currentText(), QString("Brak"));
            // Confirm is refused with the plugin warning and the editor stays open; rejecting it
            // leaves the stored name unchanged.
            Child<QPushButton>(editor, "btnZatwierdz")->click();
            QVERIFY(editor->isVisible());
            QCOMPARE(boxes_.shown.size(), std::size_t(1));
            QCOMPARE(boxes_.shown[0].text, std::string("Proszę wybrać wtyczkę do obsługi zadania"));
            editor->reject();
        });
        dialog->ModulesPage()->Edit();
        QCOMPARE(Column(4, "PLUGNAME"), std::string("usuniety.so"));
    }

    void unknownKindRefusesToOpen() {
        db_->Exec("delete from vex_mod");
        // The domain check is dropped so that a row with an unknown kind can be inserted.
        db_->Exec("alter domain DMN_VEX_KON_MODE drop constraint");
        InsertModule(6, "wz.so", "kmXyz");
        auto dialog = ModulesDialog(6);
        TFUst2* page = dialog->ModulesPage();
        QCOMPARE(Cell(page, 6, 2), QString("ERR"));
        bool opened = false;
        OnModal<TFUstMod>([](TFUstMod* editor) { editor->reject(); }, &opened);
        // Opening fails before any editor appears: one error box shows the translation message.
        page->Edit();
        // The pause gives a wrongly opened editor time to appear before opened is checked.
        QTest::qWait(100);
        QVERIFY(!opened);
        QCOMPARE(boxes_.shown.size(), std::size_t(1));
        QCOMPARE(boxes_.shown[0].text, std::string("Błąd tłumaczenia rodzaju kontrahenta"));
        QCOMPARE(int(boxes_.shown[0].kind), int(BoxKind::Error));
        // Rows are removed before the check is added back, so no unknown kind is left in the table
        // when the check returns.
        db_->Exec("delete from vex_mod");
        db_->Exec("alter domain DMN_VEX_KON_MODE add check (value in ('kmOdb', 'kmDos'))");
    }

    void deleteAsksAndCommitsAtOnce() {
        db_->Exec("delete from vex_mod");
        InsertModule(8, "wz.so");
        InsertModule(9, "wz.so");
        auto dialog = ModulesDialog(8);
        TFUst2* page = dialog->ModulesPage();
        page->Grid()->setFocus();
        // Up and Down stay with the grid: they move between rows, not controls.
        QTest::keyClick(page->Grid(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->Grid()));
        QCOMPARE(page->Grid()->currentIndex().row(), RowOf(page, 9));
        QTest::keyClick(page->Grid(), Qt::Key_Up);
        QCOMPARE(page->Grid()->currentIndex().row(), RowOf(page, 8));

        // The first question is answered no: one box is shown and both rows are kept.
        boxes_.answers = {false};
        QTest::keyClick(page->Grid(), Qt::Key_Delete);
        QCOMPARE(boxes_.shown.size(), std::size_t(1));
        QCOMPARE(boxes_.shown[0].text, std::string("Czy chcesz usunąć ten rekord?"));
        QCOMPARE(boxes_.shown[0].caption, std::string("Pytanie"));
        QCOMPARE(db_->ScalarInt("select count(*) from vex_mod"), std::int64_t(2));

        boxes_.answers = {true};
        // Answered yes, the row leaves the table at once, not when the dialog is confirmed.
        QTest::keyClick(page->Grid(), Qt::Key_Delete);
        QCOMPARE(db_->ScalarInt("select count(*) from vex_mod where modid=8"), std::int64_t(0));
        QCOMPARE(page->Grid()->model()->rowCount(), 1);
        // Cancelling and destroying the dialog does not bring the row back, so the delete was
        // already committed.
        QTest::mouseClick(Child<QPushButton>(dialog.get(), "btnAnuluj"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        dialog.reset();
        QCOMPARE(db_->ScalarInt("select count(*) from vex_mod"), std::int64_t(1));
    }

    void gridTitlesAndShading() {
        auto dialog = ModulesDialog();
        QAbstractItemModel* model = dialog->ModulesPage()->Grid()->model();
        QStringList titles;
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"ModID", "Kon", "Rodzaj kon", "NAZWA", "Typy dokumentów",
                                      "Forma wysyłki", "E-Mail"}));
        // Row 1 keeps its colour; rows 2 and 4 lose 10 from each channel, and a channel of 5 stops
        // at 0.
        QCOMPARE(ShadeAlternateRow(QColor(255, 255, 255), 1), QColor(255, 255, 255));
        QCOMPARE(ShadeAlternateRow(QColor(255, 255, 255), 2), QColor(245, 245, 245));
        QCOMPARE(ShadeAlternateRow(QColor(5, 0, 200), 4), QColor(0, 0, 190));
    }
};

ZZ_SETTINGS_TEST_MAIN(ModuleEditorTest)
#include "ModuleEditorTest.moc"
