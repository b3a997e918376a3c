/*
 * Builds in-memory generation records for the tests. MakeRecord creates a zeroed TestRecord, fills
 * the job fields every class shares, and then fills one class-specific header and its positions
 * according to the class letter. Fixed text fields are written with SetText, and Polish text is
 * first converted by Cp. Position arrays, and the string fields held as pointers, are allocated
 * from the record's DokStorage, so they live only as long as the record that owns them. FillKon
 * and FillArt give every class the same contractor and the same index-derived articles.
 */
#include "tests/generators/TestDocuments.h"

#include <cstring>

#include "base/Encoding.h"

namespace zz::test {

std::string Cp(const std::string& utf8) {
    return ToCp1250(utf8);
}

// Every field that MakeRecord leaves alone reads as zero because the whole TGenerateInfo is zeroed
// first. The tests depend on those zeros, for example BtoN for class L and the Termin of an N
// header, which is never set.
TestRecord::TestRecord() : info(std::make_unique<TGenerateInfo>()) {
    std::memset(info.get(), 0, sizeof(TGenerateInfo));
}

namespace {

// Text with Polish letters goes through Cp, while the ASCII identifier and e-mail are stored as
// they are; id is written only into k.Id, so callers set any matching header Kon themselves.
void FillKon(TExKon& k, int id) {
    k.Id = id;
    SetText(k.Logo, Cp("ŻÓŁW"));
    SetText(k.Nazwa, Cp("Hurtownia Żółw"));
    SetText(k.CdNazwa, Cp("Sp. z o.o."));
    SetText(k.Adres, Cp("ul. Łąkowa 5, Łódź"));
    SetText(k.Ident, "123-456-78-90");
    SetText(k.EMail, "zolw@example.com");
    k.Termin = 14;
    k.Platnik = 9;
    k.Rabat = 5.5;
}

// i is zero-based, but the index and name use i + 1 while Id uses 100 + i, so position 1 gets IND2
// and "Śruba nr 2" with Id 101.
void FillArt(TExArt& a, int i) {
    const std::string n = std::to_string(i + 1);
    SetText(a.Indeks, "IND" + n);
    SetText(a.Artykul, Cp("Śruba nr " + n));
    SetText(a.Jm, "szt");
    SetText(a.Sel, "M1");
    a.Id = 100 + i;
    a.CNetto1 = 12.5;
    a.DataSpr = kData;
}

}  // namespace

// The dir text is stored through Cp exactly as given and is not given a trailing slash here. For
// any letter other than D, E, L or N, only the shared job fields are filled and DokKlasa stays
// zero.
std::unique_ptr<TestRecord> MakeRecord(char klasa, const std::string& dir) {
    auto record = std::make_unique<TestRecord>();
    TGenerateInfo& info = *record->info;
    TExDok& dok = info.ExDok;
    DokStorage& storage = record->storage;
    SetText(info.Dir, Cp(dir));
    info.JobId = 42;
    SetText(info.JobInfo.Email, "biuro@example.com");
    SetText(info.JobInfo.FrmNazwa, Cp("Firma Źródło"));
    SetText(info.JobInfo.FrmLogo, "ZRODLO");
    SetText(info.JobInfo.FrmMiejsc, Cp("Łódź"));
    SetText(info.JobInfo.FrmKonto, "PL61109010140000071219812874");
    SetText(info.JobInfo.KonLogo, Cp("ŻÓŁW"));
    SetText(info.JobInfo.KonNazwa, Cp("Hurtownia Żółw"));

    switch (klasa) {
        case 'D':
        case 'E': {
            // D and E share this branch and differ only in DokKlasa, so their exported variables
            // come out alike.
            dok.DokKlasa = klasa == 'D' ? ZZ_KLASA_D : ZZ_KLASA_E;
            dok.BtoN = 1;
            FillKon(dok.Oew.Odbiorca, 7);
            SetText(dok.Oew.Dokument, "FV123");
            dok.Oew.Data = kData;
            dok.Oew.Termin = kTermin;
            dok.Oew.Kon = 7;
            SetText(dok.Oew.Sposob, "przelew");
            SetText(dok.Oew.Uwagi, Cp("Dostawa do 12:00, ąę"));
            SetText(dok.Oew.Sel, "M1");
            SetText(dok.Oew.DokZewn, "ZEW/77");
            SetText(dok.Oew.Dotyczy, "FV123     ");
            dok.Oew.Winien = 100.0;
            // The three positions belong to the record's storage, and dok.Roz points into it. Each
            // position gets CenaNetto 12.5, 13.5 and 14.5 and quantity 2, 3 and 4.
            dok.Roz = storage.NewArray<TExRoz>(3);
            for (int i = 0; i < 3; ++i) {
                TExRoz& p = dok.Roz[i];
                FillArt(p.Art, i);
                p.Id = i + 1;
                p.Poz = 100 + i;
                p.Ilosc = 2 + i;
                p.CenaNetto = 12.5 + i;
                p.CenaBrutto = 15.375;
                p.Data = kData;
                SetText(p.Dokument, "FV123");
                SetText(p.Vat, "23");
            }
            break;
        }
        case 'L': {
            dok.DokKlasa = ZZ_KLASA_L;
            SetText(dok.Dza.Dokument, "ZD9");
            dok.Dza.Data = kData;
            dok.Dza.Termin = kTermin;
            dok.Dza.Kon = 5;
            SetText(dok.Dza.Sel, "M1");
            SetText(dok.Dza.Sposob, "got");
            dok.Dza.Dostawca.Id = 5;
            dok.Dza.Dostawca.Termin = 30;
            SetText(dok.Dza.Dostawca.Nazwa, Cp("Młyn Zbożowy"));
            SetText(dok.Dza.Dostawca.EMail, "mlyn@example.com");
            // Unlike Roz positions, the string fields of Dzp positions are pointers into storage
            // strings. Trailing spaces such as those in "ZD9       " and "M1 " are kept and come
            // back unchanged in the exported variables.
            dok.Dzp = storage.NewArray<TExDzp>(2);
            for (int i = 0; i < 2; ++i) {
                TExDzp& p = dok.Dzp[i];
                FillArt(p.Art, i);
                p.Id = i + 1;
                p.Poz = 100 + i;
                p.Ilosc = 200;
                p.CenaZakup = 1.25;
                p.Data = kData;
                p.VAT = storage.NewString("23");
                p.Dokument = storage.NewString("ZD9       ");
                p.Sel = storage.NewString("M1 ");
                p.Klasa = storage.NewString("L");
                p.Opis = storage.NewString(Cp("Opis źdźbła " + std::to_string(i)));
            }
            break;
        }
        case 'N': {
            dok.DokKlasa = ZZ_KLASA_N;
            FillKon(dok.Ofe.Odbiorca, 8);
            SetText(dok.Ofe.Dokument, "OF4");
            dok.Ofe.Data = kData;
            dok.Ofe.Kon = 8;
            SetText(dok.Ofe.Sel, "M1 ");
            SetText(dok.Ofe.DokZewn, "ZAP-1");
            SetText(dok.Ofe.Uwagi, "oferta");
            // Only Sposob of the N header is a storage string; the other header texts are fixed
            // fields. Ofe.Termin is left at zero.
            dok.Ofe.Sposob = storage.NewString("kurier");
            dok.Ofp = storage.NewArray<TExOfp>(2);
            for (int i = 0; i < 2; ++i) {
                TExOfp& p = dok.Ofp[i];
                FillArt(p.Art, i);
                p.Id = 10 + i;
                p.Poz = 100 + i;
                p.Ilosc = 10;
                p.CenaNetto = 7.5;
                SetText(p.Dokument, "OF4");
            }
            break;
        }
        default:
            break;
    }
    return record;
}

}  // namespace zz::test
