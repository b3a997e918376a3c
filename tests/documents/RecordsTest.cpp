// Field kinds, record tables, document copies, formats and class mappings:
// everything of the document records that needs no database.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/Error.h"
#include "documents/DokFormats.h"
#include "documents/DokKlasa.h"
#include "documents/ExDok.h"
#include "documents/FieldKinds.h"
#include "documents/RecordFields.h"
#include "tests/support/common/ExpectError.h"

namespace zz {
namespace {

TEST(FieldKinds, TextStoresLengthByteCutsAndZeroFills) {
    // A text field of six bytes holds a length byte and at most five characters.
    unsigned char field[6];
    // The field starts filled with 0xAA so that the zero fill after the text is visible.
    std::memset(field, 0xAA, sizeof field);
    SetText(field, "ABC");
    // Length 3, the three letters, then zeros up to the end of the field.
    const unsigned char expected[6] = {3, 'A', 'B', 'C', 0, 0};
    EXPECT_EQ(0, std::memcmp(field, expected, sizeof field));

    SetText(field, "ABCDEFGH");  // text[5]: cut without a message
    EXPECT_EQ(5, field[0]);
    EXPECT_EQ("ABCDE", TextOf(field));

    field[0] = 200;  // a corrupt length never reads past the field
    // The length read is capped at the field's capacity of five.
    EXPECT_EQ(5u, TextOf(field).size());
}

TEST(FieldKinds, StringsAndArraysCarryCountAndLengthBeforeTheData) {
    DokStorage storage;
    // An empty string and a zero-length array both give a null pointer rather than an allocation.
    EXPECT_EQ(nullptr, storage.NewString(""));
    EXPECT_EQ(nullptr, storage.NewArray<TExRoz>(0));

    const char* s = storage.NewString(std::string("a\0b\xB3", 4));
    // Eight bytes before the data hold two 32-bit values: the reference count, then the length in
    // bytes.
    std::int32_t header[2];
    std::memcpy(header, s - 8, sizeof header);
    EXPECT_EQ(1, header[0]);  // reference count
    EXPECT_EQ(4, header[1]);  // length
    // An embedded zero byte does not shorten the string; the length comes from the header, and a
    // terminator follows the four bytes.
    EXPECT_EQ('\0', s[4]);    // zero-terminated
    EXPECT_EQ(4, ZzStringLength(s));
    EXPECT_EQ(std::string("a\0b\xB3", 4), StringOf(s));

    TExDzp* items = storage.NewArray<TExDzp>(3);
    // The array's element count is read back from its header, like the string length.
    EXPECT_EQ(3, ZzArrayLength(items));
    // The element data is aligned to eight bytes, so its double fields are aligned too.
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(items) % 8);
    // New elements are zeroed: numbers read 0 and string pointers are null.
    for (const TExDzp& item : ArrayOf(items)) {
        EXPECT_EQ(0, item.Id);
        EXPECT_EQ(nullptr, item.Dokument);
    }
}

// Tables and header must agree: fields in record order, inside the record,
// not overlapping, text capacities equal to the member widths.
TEST(RecordTables, FieldsLieInsideTheirRecordsInOrder) {
    for (const RecordDef* def :
         {&kExKon, &kExKonEx, &kExArt, &kExOew, &kExRoz, &kExDza, &kExDzp, &kExOfe, &kExOfp}) {
        SCOPED_TRACE(def->name);
        // The end of the previous field; the next one may not start before it.
        std::size_t end = 0;
        for (const FieldDef& f : def->fields) {
            SCOPED_TRACE(f.name);
            std::size_t width = 0;
            switch (f.kind) {
                case FieldKind::Int32:
                    width = 4;
                    break;
                case FieldKind::Double:
                case FieldKind::Date:
                    width = 8;
                    break;
                case FieldKind::Text:
                    // A text field holds its capacity plus one length byte.
                    width = f.capacity + 1u;
                    break;
                case FieldKind::String:
                    width = sizeof(char*);
                    break;
            }
            EXPECT_GE(f.offset, end);
            end = f.offset + width;
            // Every field must end inside the record size.
            EXPECT_LE(end, def->size);
        }
    }
    // Fixed sizes and field counts tie the tables to the record layout the host expects.
    EXPECT_EQ(688u, kExKon.size);
    EXPECT_EQ(50u, kExKon.fields.size());
    EXPECT_EQ(57u, kExArt.fields.size());
}

TEST(RecordTables, FieldTextUsesTheDocumentFormats) {
    TExRoz roz{};
    roz.Id = -42;
    roz.CenaNetto = 12.50;
    // A date is a serial day count in a double.
    roz.Data = 39879.0;
    SetText(roz.Dokument, "FV 1");
    auto text = [&](const char* name) {
        for (const FieldDef& f : kExRoz.fields) {
            if (std::string(f.name) == name) {
                // FieldText formats a field found by name in the kExRoz table, reading it at its
                // offset inside the record.
                return FieldText(f, &roz);
            }
        }
        return std::string("?");
    };
    EXPECT_EQ("-42", text("Id"));
    EXPECT_EQ("12.5", text("CenaNetto"));
    EXPECT_EQ("2009.03.07", text("Data"));
    EXPECT_EQ("FV 1", text("Dokument"));
    // A zero double prints as "0", with no decimal point.
    EXPECT_EQ("0", text("Ilosc"));
}

TEST(ExDokCopy, CopiesOwnTheirStringsAndArrays) {
    auto original = std::make_unique<ExDok>();
    TExDok& rec = original->Rec();
    rec.DokKlasa = ZZ_KLASA_L;
    // Arrays and strings are taken from the document's own storage, so they must be copied when
    // the document is.
    rec.Dzp = original->Storage().NewArray<TExDzp>(2);
    rec.Dzp[1].Id = 7;
    rec.Dzp[1].Dokument = original->Storage().NewString("PZ 1      ");
    rec.Ofe.Sposob = original->Storage().NewString("przelew");
    rec.Ofp = original->Storage().NewArray<TExOfp>(1);
    rec.Ofp[0].CenaNetto = 3.25;

    // A copy, an assignment and a move from a further copy; after the original is gone each must
    // still hold its own data.
    ExDok copy(*original);
    ExDok assigned;
    assigned = *original;
    ExDok temporary(*original);
    ExDok moved(std::move(temporary));
    original.reset();  // the copies must not point into freed storage

    for (const ExDok* dok : {&copy, &assigned, &moved}) {
        const TExDok& c = dok->Rec();
        EXPECT_EQ(ZZ_KLASA_L, c.DokKlasa);
        ASSERT_EQ(2u, ArrayOf(c.Dzp).size());
        EXPECT_EQ(7, c.Dzp[1].Id);
        EXPECT_EQ("PZ 1      ", StringOf(c.Dzp[1].Dokument));
        // The untouched element keeps its null string through the copy.
        EXPECT_EQ(nullptr, c.Dzp[0].Dokument);
        EXPECT_EQ("przelew", StringOf(c.Ofe.Sposob));
        EXPECT_EQ(3.25, ArrayOf(c.Ofp)[0].CenaNetto);
        EXPECT_EQ(nullptr, c.Roz);
    }
    // Copy and assignment hold separate arrays, not shared pointers into one storage.
    EXPECT_NE(copy.Rec().Dzp, assigned.Rec().Dzp);
}

TEST(DokFormats, FixedDateAndNumberTexts) {
    // The argument is a serial day count; the shown values pin day zero and days across leap
    // years.
    EXPECT_EQ("1899.12.30", FormatDokDate(0));
    EXPECT_EQ("2009.03.07", FormatDokDate(39879.0));
    EXPECT_EQ("1900.01.01", FormatDokDate(2));
    EXPECT_EQ("2000.02.29", FormatDokDate(36585));

    // Numbers print with at most 15 significant digits, without trailing zeros, and switch to an
    // upper-case E exponent when very large or very small.
    const struct {
        double value;
        const char* text;
    } numbers[] = {
        {12.50, "12.5"},
        {100.00, "100"},
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {0, "0"},
        {-0.0, "0"},
        {1234567.0, "1234567"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {0.00001, "0.00001"},
        {1.5e20, "1.5E20"},
        {0.000001, "1E-6"},
        {-2.75, "-2.75"},
    };
    // The value is streamed into the failure message so a failing case shows which one.
    for (const auto& n : numbers) {
        EXPECT_EQ(n.text, FormatDokNumber(n.value)) << n.value;
    }
    EXPECT_EQ("-7", FormatDokInt(-7));
    EXPECT_EQ("2147483647", FormatDokInt(2147483647));
}

TEST(DokKlasaMapping, LettersAndCodesBothWaysExactly) {
    // The codes 1 to 4 stand for D, E, L and N in this order.
    const char* letters = "DELN";
    for (int code = 1; code <= 4; ++code) {
        EXPECT_EQ(letters[code - 1], KlasaLetter(code));
        EXPECT_EQ(code, KlasaCode(letters[code - 1]));
    }
    // Letters are matched exactly: lower case, blank and zero are all refused with the same
    // message.
    for (char bad : {'d', 'e', 'X', ' ', '\0'}) {
        EXPECT_ZZ_ERROR(KlasaCode(bad), "Nieznana klasa dokumentu") << bad;
    }
    // Codes outside 1 to 4 throw Error instead of giving a letter.
    for (int bad : {0, 5, -1, 255}) {
        EXPECT_THROW(KlasaLetter(bad), Error);
    }
    // Class L, code 3, takes its contractors from MAT_DOS.
    EXPECT_STREQ("MAT_DOS", KlasaInfo(3).contractorTable);
}

}  // namespace
}  // namespace zz
