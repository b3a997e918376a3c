// The contractor picker and its incremental filter over the fixture's
// customer and supplier dictionaries.
#include <QLabel>
#include <QTableView>

#include "config/CfgValues.h"
#include "db/DbAdapter.h"
#include "gui/settings/ContractorPicker.h"
#include "tests/gui/settings/SettingsMain.h"
#include "tests/support/db/HostDatabase.h"

using namespace zz;
using namespace zz::test;

// All slots share one schema database and one connected adapter made in initTestCase; boxes_
// records message boxes so tests can check that none were shown.
class ContractorPickerTest : public QObject {
    Q_OBJECT

public:
    explicit ContractorPickerTest(TempHome&) {}

private:
    std::unique_ptr<HostDatabase> db_;
    std::unique_ptr<TDbAdapter> adapter_;
    RecordedBoxes boxes_;

    // Grid column indexes, in the order the header check expects: ID, LOGO, NAZWA, CD_NAZWA.
    enum { cId, cLogo, cNazwa, cCdNazwa };

    // The label reads "BRAK" with no filter and "<COLUMN> JAK <TEXT>" with one, the text shown in
    // upper case.
    static QString Label(TFUstKonList& picker) {
        return picker.findChild<QLabel*>("lbFiltr")->text();
    }

    // The ids are sorted so the comparisons do not depend on the grid's row order.
    static QList<int> Ids(TFUstKonList& picker) {
        QList<int> ids;
        QAbstractItemModel* model = picker.Grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            ids << model->index(r, cId).data().toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // A shown picker with the keyboard in its grid, on the given column.
    std::unique_ptr<TFUstKonList> OpenPicker(int column) {
        // Row 0 of the given column is made current, because typing filters whichever column holds
        // the current cell.
        auto picker = std::make_unique<TFUstKonList>(adapter_.get());
        FocusIn(picker.get(), picker->Grid());
        picker->Grid()->setCurrentIndex(picker->Grid()->model()->index(0, column));
        return picker;
    }

    static void Keys(TFUstKonList& picker, const QString& text) { TypeText(picker.Grid(), text); }

private slots:
    void initTestCase() {
        // Customers 1 and 2 come with the schema. Ids 3 and 4 both contain HURT, only 3 has an
        // underscore, 5 holds "100%", and supplier 8 also contains HURT, so each filter below has
        // a known answer.
        db_ = NewSchemaDatabase("picker", boxes_);
        db_->Exec(
            "insert into mat_odb(id, logo, nazwa, cd_nazwa) "
            "values(3, 'ALFA', 'HURT_ALFA SP. Z O.O.', 'alfa')");
        db_->Exec("insert into mat_odb(id, logo, nazwa) values(4, 'BETA', 'HURTBETA')");
        db_->Exec("insert into mat_odb(id, logo, nazwa) values(5, 'GAMMA', 'ZAKŁAD 100% PEWNY')");
        db_->Exec("insert into mat_dos(id, logo, nazwa) values(8, 'HDOS', 'HURTOWNIA DOSTAW')");
        adapter_ = std::make_unique<TDbAdapter>(ConfiguredDatabase());
        adapter_->Silent = true;
        QVERIFY(adapter_->Connect());
    }

    void cleanupTestCase() { adapter_.reset(); }

    void init() { boxes_.Clear(); }

    void opensOnCustomersAtTheGivenId() {
        TFUstKonList picker(adapter_.get());
        // The start id picks the current row; Return then accepts with that id.
        picker.SetStartId(4);
        FocusIn(&picker, &picker);
        QCOMPARE(picker.windowTitle(), QString("FUstKonList"));
        QCOMPARE(picker.CurrentDictionary(), TFUstKonList::Customers);
        QCOMPARE(Label(picker), QString("BRAK"));
        QCOMPARE(Ids(picker), QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(picker.Grid()->currentIndex().data().toInt(), 4);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker.Grid()));
        QStringList titles;
        for (int c = 0; c < 4; ++c)
            titles << picker.Grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"ID", "LOGO", "NAZWA", "CD_NAZWA"}));
        QCOMPARE(picker.Grid()->model()->index(0, cNazwa).data().toString(),
                 QString("Sklep „Żurawik” Zdzisław Gęślarz"));

        QTest::keyClick(picker.Grid(), Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.ChosenId(), 4);
    }

    void typingFiltersTheCurrentColumn() {
        auto picker = OpenPicker(cNazwa);
        // Lower-case "hu" matches HURT_ALFA and HURTBETA, so matching ignores case.
        Keys(*picker, "hu");
        QCOMPARE(Label(*picker), QString("NAZWA JAK HU"));
        QCOMPARE(Ids(*picker), QList<int>({3, 4}));

        // Another column starts a new filter with the new letter alone.
        QTest::keyClick(picker->Grid(), Qt::Key_Left);
        QCOMPARE(picker->Grid()->currentIndex().column(), int(cLogo));
        Keys(*picker, "b");
        QCOMPARE(Label(*picker), QString("LOGO JAK B"));
        // Among the logos only BETA contains B.
        QCOMPARE(Ids(*picker), QList<int>({4}));

        // Backspace on the one character removes the filter.
        QTest::keyClick(picker->Grid(), Qt::Key_Backspace);
        QCOMPARE(Label(*picker), QString("BRAK"));
        QCOMPARE(Ids(*picker), QList<int>({1, 2, 3, 4, 5}));

        // Backspace on two characters drops one; Tab removes the filter in place.
        Keys(*picker, "ea");
        // EA is a new filter typed after the last one was removed; dropping one character leaves
        // E, which matches only id 4.
        QCOMPARE(Label(*picker), QString("LOGO JAK EA"));
        QTest::keyClick(picker->Grid(), Qt::Key_Backspace);
        QCOMPARE(Label(*picker), QString("LOGO JAK E"));
        QCOMPARE(Ids(*picker), QList<int>({4}));
        QTest::keyClick(picker->Grid(), Qt::Key_Tab);
        QCOMPARE(Label(*picker), QString("BRAK"));
        QCOMPARE(picker->Grid()->currentIndex().column(), int(cLogo));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker->Grid()));
        QCOMPARE(Ids(*picker).size(), 5);

        // Polish letters are taken as typed.
        QTest::keyClick(picker->Grid(), Qt::Key_Right);
        // Right returns to NAZWA; no name holds Ą, so the grid empties.
        Keys(*picker, "Ą");
        QCOMPARE(Label(*picker), QString("NAZWA JAK Ą"));
        QCOMPARE(Ids(*picker), QList<int>());
    }

    void f3KeepsTheFilterOnTheOtherDictionary() {
        auto picker = OpenPicker(cNazwa);
        // F3 swaps dictionaries without clearing the filter: HURT finds supplier 8 there, and
        // swapping back finds customers 3 and 4 again.
        Keys(*picker, "hurt");
        QCOMPARE(Ids(*picker), QList<int>({3, 4}));
        QTest::keyClick(picker->Grid(), Qt::Key_F3);
        QCOMPARE(picker->CurrentDictionary(), TFUstKonList::Suppliers);
        QCOMPARE(Label(*picker), QString("NAZWA JAK HURT"));
        QCOMPARE(Ids(*picker), QList<int>({8}));
        QTest::keyClick(picker->Grid(), Qt::Key_F3);
        QCOMPARE(picker->CurrentDictionary(), TFUstKonList::Customers);
        QCOMPARE(Ids(*picker), QList<int>({3, 4}));
        QTest::keyClick(picker->Grid(), Qt::Key_Escape);
        QCOMPARE(picker->result(), int(QDialog::Rejected));
    }

    void typedTextIsTakenLiterally() {
        auto picker = OpenPicker(cNazwa);
        // A quote and a percent sign are not filter characters: nothing happens.
        Keys(*picker, "'%\"");
        // The three characters were dropped, so no filter was started and all five customers stay.
        QCOMPARE(Label(*picker), QString("BRAK"));
        QCOMPARE(Ids(*picker).size(), 5);
        // "_" matches an underscore only, not any character.
        Keys(*picker, "_");
        // An underscore matches only itself, so only HURT_ALFA passes.
        QCOMPARE(Label(*picker), QString("NAZWA JAK _"));
        QCOMPARE(Ids(*picker), QList<int>({3}));
        // The a is added and the quote dropped, giving _A, which only HURT_ALFA still holds.
        Keys(*picker, "a'");
        QCOMPARE(Label(*picker), QString("NAZWA JAK _A"));
        QCOMPARE(Ids(*picker), QList<int>({3}));
        QTest::keyClick(picker->Grid(), Qt::Key_Tab);
        // After Tab clears the filter, digits filter too: 100 appears only in id 5's name.
        Keys(*picker, "100");
        QCOMPARE(Ids(*picker), QList<int>({5}));
        // No message box appeared, and mat_odb still has its five rows after quotes and a percent
        // sign were typed.
        QVERIFY(boxes_.shown.empty());
        QCOMPARE(db_->ScalarInt("select count(*) from mat_odb"), std::int64_t(5));
    }
};

ZZ_SETTINGS_TEST_MAIN(ContractorPickerTest)
#include "ContractorPickerTest.moc"
