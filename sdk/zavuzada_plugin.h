/*
 * ZavuzaDa native plugin interface.
 *
 * A plugin is a shared library exporting
 *
 *     void GenerateDoc(TGenerateInfo* info);
 *
 * with C linkage and the platform's C calling convention. It is called once
 * per job with the job's generation record, writes its output files into
 * info->Dir and reports a failure by setting PluginError to a non-zero value
 * and PluginErrorMsg to the message.
 *
 * Records are little-endian and naturally aligned; every padding byte is an
 * explicit member, so the layout is the same for every compiler. Built for
 * 32-bit x86 the records are byte for byte those of the 32-bit program; on
 * x86-64 the pointer fields (string, array) take 8 bytes, which moves the later
 * fields of TExDzp and TExOfe only (TExDok keeps its size: its pointers fill
 * the padding that follows them on 32-bit).
 *
 * Field kinds:
 *   int32   int32_t
 *   double  IEEE 754 double
 *   date    double, days since 1899-12-30 (0 = no date), no time of day
 *   text[N] unsigned char[N + 1]: byte 0 the length (0..N), then the
 *           Windows-1250 characters; not zero-terminated, zero after the text
 *   string  char*: a zero-terminated Windows-1250 text or NULL when empty;
 *           the int32 before the first character holds the length, the int32
 *           before that a reference count
 *   array   T*: the first element or NULL when empty; the int32 before the
 *           first element holds the element count, the int32 before that a
 *           reference count
 *
 * Everything the record points to belongs to the program: a plugin reads the
 * strings and arrays and never frees, resizes or replaces them.
 */
#ifndef ZAVUZADA_PLUGIN_H
#define ZAVUZADA_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if UINTPTR_MAX > 0xFFFFFFFFu
/* Set when pointers are wider than 32 bits. It picks the offset column that ZZ_FIELD and ZZ_SIZE
   check, and which explicit padding members exist in TExDzp, TExOfe and TExDok. */
#define ZZ_PLUGIN_PTR64 1
#else
/* Pointers of at most 32 bits: the checked offsets are those of the 32-bit program's records. */
#define ZZ_PLUGIN_PTR64 0
#endif

#ifdef __cplusplus
/* C++ and C spell the compile-time check differently; both stop the build with msg when cond is
   false, so a layout mismatch never reaches a running plugin. */
#define ZZ_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZZ_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Offset and width of a field: the 32-bit values first, then the 64-bit ones. */
#if ZZ_PLUGIN_PTR64
#define ZZ_FIELD(type, field, off32, size32, off64, size64)                         \
    ZZ_STATIC_ASSERT(offsetof(type, field) == (off64), #type "." #field " offset"); \
    ZZ_STATIC_ASSERT(sizeof(((type*)0)->field) == (size64), #type "." #field " size")
/* Checks the whole-record size for 64-bit builds. Elements of an array field are contiguous, so
   the size fixes where element i starts: at i × 656 bytes for TExRoz. */
#define ZZ_SIZE(type, size32, size64) ZZ_STATIC_ASSERT(sizeof(type) == (size64), #type " size")
#else
#define ZZ_FIELD(type, field, off32, size32, off64, size64)                         \
    ZZ_STATIC_ASSERT(offsetof(type, field) == (off32), #type "." #field " offset"); \
    ZZ_STATIC_ASSERT(sizeof(((type*)0)->field) == (size32), #type "." #field " size")
/* The 32-bit column; the 64-bit argument is unused here, as size32 is unused in the other branch. */
#define ZZ_SIZE(type, size32, size64) ZZ_STATIC_ASSERT(sizeof(type) == (size32), #type " size")
#endif

/* Every double offset below assumes 8-byte doubles and 4-byte int32; with other sizes no offset
   assert could hold, and this one names the cause directly. */
ZZ_STATIC_ASSERT(sizeof(double) == 8 && sizeof(int32_t) == 4, "IEEE double and int32");
/* Ties ZZ_PLUGIN_PTR64, which is taken from UINTPTR_MAX, to the real pointer width, since every
   padding choice follows that flag. */
ZZ_STATIC_ASSERT(sizeof(void*) == (ZZ_PLUGIN_PTR64 ? 8 : 4), "4- or 8-byte pointers");

/* Document class codes held in TExDok.DokKlasa. */
enum { ZZ_KLASA_D = 1, ZZ_KLASA_E = 2, ZZ_KLASA_L = 3, ZZ_KLASA_N = 4 };

/* Delivery of a job, TGenerateInfo.SendKind. */
enum { ZZ_SEND_EMAIL = 0, ZZ_SEND_EMAIL_ZIP = 1, ZZ_SEND_FTP = 2, ZZ_SEND_FTP_ZIP = 3 };

/* A customer: one row of MAT_ODB. */
typedef struct TExKon {
    int32_t Id;
    /* text[10] takes 11 bytes with byte 0 as the length. "AB" is stored as 2, 'A', 'B' and then
       zeros, and is read as Logo[1] to Logo[Logo[0]]. */
    unsigned char Logo[10 + 1];
    unsigned char Nazwa[50 + 1];
    unsigned char CdNazwa[50 + 1];
    unsigned char Adres[50 + 1];
    unsigned char Telefon[30 + 1];
    unsigned char Fax[30 + 1];
    unsigned char Ident[20 + 1];
    unsigned char Konto[55 + 1];
    unsigned char Odbiera[35 + 1];
    /* Odbiera ends at 307 + 36 = 343; one byte brings Rabat to 344, a multiple of 8. */
    unsigned char Pad1[1];
    double Rabat;
    int32_t GrupaCen;
    int32_t Termin;
    int32_t Tolerancja;
    unsigned char Sposob[15 + 1];
    unsigned char Transport[10 + 1];
    unsigned char Siec[3 + 1];
    unsigned char Obszar[10 + 1];
    /* Obszar ends at 395 + 11 = 406; two bytes align Akw to 408. */
    unsigned char Pad2[2];
    int32_t Akw;
    unsigned char Uwagi[25 + 1];
    /* Uwagi ends at 412 + 26 = 438; two bytes bring Limit to 440. */
    unsigned char Pad3[2];
    double Limit;
    unsigned char Vat[1 + 1];
    unsigned char Mag[3 + 1];
    unsigned char EMail[35 + 1];
    /* EMail ends at 454 + 36 = 490; Platnik needs 492. */
    unsigned char Pad4[2];
    int32_t Platnik;
    unsigned char Cerber[1 + 1];
    unsigned char BezProm[1 + 1];
    unsigned char Siec2[3 + 1];
    unsigned char Jm2[1 + 1];
    /* Jm2 ends at 506; WzorFRY needs 508. */
    unsigned char Pad5[2];
    int32_t WzorFRY;
    unsigned char DokTyp[2 + 1];
    unsigned char Kategoria[10 + 1];
    /* Kategoria ends at 515 + 11 = 526; MaxPoz needs 528. */
    unsigned char Pad6[2];
    int32_t MaxPoz;
    unsigned char Ukryj[1 + 1];
    /* Ukryj ends at 534; ObszPoz needs 536. */
    unsigned char Pad7[2];
    int32_t ObszPoz;
    /* ObszPoz ends at 540, so four bytes are needed for the double RabatRetro at 544. */
    unsigned char Pad8[4];
    double RabatRetro;
    unsigned char RabatGot[1 + 1];
    /* RabatGot ends at 554; six bytes reach LimitOpzn at 560. */
    unsigned char Pad9[6];
    double LimitOpzn;
    double LimitExtra;
    int32_t Ikb;
    unsigned char Wal[3 + 1];
    unsigned char Kraj[30 + 1];
    unsigned char Uwagi2[30 + 1];
    unsigned char BezMinimum[1 + 1];
    unsigned char Iln[13 + 1];
    unsigned char Rating[10 + 1];
    unsigned char Blokada[1 + 1];
    /* Blokada ends at 673 + 2 = 675; one byte aligns Wzspec to 676. */
    unsigned char Pad10[1];
    int32_t Wzspec;
    int32_t WzspecTyp;
    /* The last field ends at 684 + 4 = 688, a multiple of 8, so no trailing padding is needed and
       the record embeds at offset 0 in TExOew and TExOfe. */
    int32_t Koment;
} TExKon;

/* ZZ_FIELD(type, field, off32, size32, off64, size64) asserts the field's offset and byte size for
   the build's pointer width; the other width's column is not compiled in. Both columns agree here
   because TExKon has no pointers. The sizeof operand is unevaluated, so ((type*)0)->field is never
   dereferenced. */
ZZ_FIELD(TExKon, Id, 0, 4, 0, 4);
ZZ_FIELD(TExKon, Logo, 4, 11, 4, 11);
ZZ_FIELD(TExKon, Nazwa, 15, 51, 15, 51);
ZZ_FIELD(TExKon, CdNazwa, 66, 51, 66, 51);
ZZ_FIELD(TExKon, Adres, 117, 51, 117, 51);
ZZ_FIELD(TExKon, Telefon, 168, 31, 168, 31);
ZZ_FIELD(TExKon, Fax, 199, 31, 199, 31);
ZZ_FIELD(TExKon, Ident, 230, 21, 230, 21);
ZZ_FIELD(TExKon, Konto, 251, 56, 251, 56);
ZZ_FIELD(TExKon, Odbiera, 307, 36, 307, 36);
ZZ_FIELD(TExKon, Rabat, 344, 8, 344, 8);
ZZ_FIELD(TExKon, GrupaCen, 352, 4, 352, 4);
ZZ_FIELD(TExKon, Termin, 356, 4, 356, 4);
ZZ_FIELD(TExKon, Tolerancja, 360, 4, 360, 4);
ZZ_FIELD(TExKon, Sposob, 364, 16, 364, 16);
ZZ_FIELD(TExKon, Transport, 380, 11, 380, 11);
ZZ_FIELD(TExKon, Siec, 391, 4, 391, 4);
ZZ_FIELD(TExKon, Obszar, 395, 11, 395, 11);
ZZ_FIELD(TExKon, Akw, 408, 4, 408, 4);
ZZ_FIELD(TExKon, Uwagi, 412, 26, 412, 26);
ZZ_FIELD(TExKon, Limit, 440, 8, 440, 8);
ZZ_FIELD(TExKon, Vat, 448, 2, 448, 2);
ZZ_FIELD(TExKon, Mag, 450, 4, 450, 4);
ZZ_FIELD(TExKon, EMail, 454, 36, 454, 36);
ZZ_FIELD(TExKon, Platnik, 492, 4, 492, 4);
ZZ_FIELD(TExKon, Cerber, 496, 2, 496, 2);
ZZ_FIELD(TExKon, BezProm, 498, 2, 498, 2);
ZZ_FIELD(TExKon, Siec2, 500, 4, 500, 4);
ZZ_FIELD(TExKon, Jm2, 504, 2, 504, 2);
ZZ_FIELD(TExKon, WzorFRY, 508, 4, 508, 4);
ZZ_FIELD(TExKon, DokTyp, 512, 3, 512, 3);
ZZ_FIELD(TExKon, Kategoria, 515, 11, 515, 11);
ZZ_FIELD(TExKon, MaxPoz, 528, 4, 528, 4);
ZZ_FIELD(TExKon, Ukryj, 532, 2, 532, 2);
ZZ_FIELD(TExKon, ObszPoz, 536, 4, 536, 4);
ZZ_FIELD(TExKon, RabatRetro, 544, 8, 544, 8);
ZZ_FIELD(TExKon, RabatGot, 552, 2, 552, 2);
ZZ_FIELD(TExKon, LimitOpzn, 560, 8, 560, 8);
ZZ_FIELD(TExKon, LimitExtra, 568, 8, 568, 8);
ZZ_FIELD(TExKon, Ikb, 576, 4, 576, 4);
ZZ_FIELD(TExKon, Wal, 580, 4, 580, 4);
ZZ_FIELD(TExKon, Kraj, 584, 31, 584, 31);
ZZ_FIELD(TExKon, Uwagi2, 615, 31, 615, 31);
ZZ_FIELD(TExKon, BezMinimum, 646, 2, 646, 2);
ZZ_FIELD(TExKon, Iln, 648, 14, 648, 14);
ZZ_FIELD(TExKon, Rating, 662, 11, 662, 11);
ZZ_FIELD(TExKon, Blokada, 673, 2, 673, 2);
ZZ_FIELD(TExKon, Wzspec, 676, 4, 676, 4);
ZZ_FIELD(TExKon, WzspecTyp, 680, 4, 680, 4);
ZZ_FIELD(TExKon, Koment, 684, 4, 684, 4);
/* Both sizes are equal: with no pointer fields, the customer record is identical on 32-bit and
   64-bit builds. */
ZZ_SIZE(TExKon, 688, 688);

/* A supplier: one row of MAT_DOS. */
typedef struct TExKonEx {
    int32_t Id;
    unsigned char Logo[10 + 1];
    unsigned char Nazwa[50 + 1];
    unsigned char CdNazwa[50 + 1];
    unsigned char Adres[50 + 1];
    unsigned char Ident[20 + 1];
    unsigned char Uwagi[25 + 1];
    /* Uwagi ends at 189 + 26 = 215; Limit needs 216. */
    unsigned char Pad1[1];
    double Limit;
    int32_t Termin;
    int32_t Tolerancja;
    unsigned char Transport[10 + 1];
    unsigned char Telefon[30 + 1];
    unsigned char Fax[30 + 1];
    /* Fax ends at 274 + 31 = 305; seven bytes reach Rabat at 312. */
    unsigned char Pad2[7];
    double Rabat;
    unsigned char Konto[55 + 1];
    unsigned char Sposob[15 + 1];
    unsigned char Vat[1 + 1];
    unsigned char Mag[3 + 1];
    unsigned char EMail[35 + 1];
    unsigned char Obszar[10 + 1];
    unsigned char CrmStatus[10 + 1];
    unsigned char GpsLat[12 + 1];
    unsigned char GpsLng[12 + 1];
    unsigned char Gps[24 + 1];
    /* Gps ends at 482 + 25 = 507. Five trailing bytes make 512, a multiple of the 8-byte alignment
       the doubles give, which lets TExDza place Winien right after Dostawca at 32 + 512 = 544. */
    unsigned char Pad3[5];
} TExKonEx;

ZZ_FIELD(TExKonEx, Id, 0, 4, 0, 4);
ZZ_FIELD(TExKonEx, Logo, 4, 11, 4, 11);
ZZ_FIELD(TExKonEx, Nazwa, 15, 51, 15, 51);
ZZ_FIELD(TExKonEx, CdNazwa, 66, 51, 66, 51);
ZZ_FIELD(TExKonEx, Adres, 117, 51, 117, 51);
ZZ_FIELD(TExKonEx, Ident, 168, 21, 168, 21);
ZZ_FIELD(TExKonEx, Uwagi, 189, 26, 189, 26);
ZZ_FIELD(TExKonEx, Limit, 216, 8, 216, 8);
ZZ_FIELD(TExKonEx, Termin, 224, 4, 224, 4);
ZZ_FIELD(TExKonEx, Tolerancja, 228, 4, 228, 4);
ZZ_FIELD(TExKonEx, Transport, 232, 11, 232, 11);
ZZ_FIELD(TExKonEx, Telefon, 243, 31, 243, 31);
ZZ_FIELD(TExKonEx, Fax, 274, 31, 274, 31);
ZZ_FIELD(TExKonEx, Rabat, 312, 8, 312, 8);
ZZ_FIELD(TExKonEx, Konto, 320, 56, 320, 56);
ZZ_FIELD(TExKonEx, Sposob, 376, 16, 376, 16);
ZZ_FIELD(TExKonEx, Vat, 392, 2, 392, 2);
ZZ_FIELD(TExKonEx, Mag, 394, 4, 394, 4);
ZZ_FIELD(TExKonEx, EMail, 398, 36, 398, 36);
ZZ_FIELD(TExKonEx, Obszar, 434, 11, 434, 11);
ZZ_FIELD(TExKonEx, CrmStatus, 445, 11, 445, 11);
ZZ_FIELD(TExKonEx, GpsLat, 456, 13, 456, 13);
ZZ_FIELD(TExKonEx, GpsLng, 469, 13, 469, 13);
ZZ_FIELD(TExKonEx, Gps, 482, 25, 482, 25);
ZZ_SIZE(TExKonEx, 512, 512);

/* An article: one row of MAT_ART; the first part of every position. */
typedef struct TExArt {
    unsigned char Sel[3 + 1];
    unsigned char Artykul[30 + 1];
    unsigned char Indeks[12 + 1];
    double Ilosc;
    double CNetto1;
    double CNetto2;
    double CNetto3;
    double CNetto4;
    double CNetto5;
    double CNetto6;
    double CBrutto1;
    double CBrutto2;
    double CBrutto3;
    double CBrutto4;
    double CBrutto5;
    double CBrutto6;
    unsigned char Vat[5 + 1];
    unsigned char Uwagi[20 + 1];
    /* Uwagi ends at 158 + 21 = 179; five bytes bring Opk to 184. */
    unsigned char Pad1[5];
    double Opk;
    unsigned char Kreski[13 + 1];
    unsigned char Sww[15 + 1];
    /* Sww ends at 206 + 16 = 222; CenaZakup needs 224. */
    unsigned char Pad2[2];
    double CenaZakup;
    double Kont;
    double Waga;
    double Stanmin;
    double Rezerwacja;
    double Dzieln;
    unsigned char IndPowiaz[12 + 1];
    unsigned char Pkwiu[15 + 1];
    /* Pkwiu ends at 285 + 16 = 301; DataSpr needs 304. */
    unsigned char Pad3[3];
    double DataSpr; /* date */
    unsigned char Jm[3 + 1];
    unsigned char Logo[10 + 1];
    /* Logo ends at 316 + 11 = 327; Id needs 328. */
    unsigned char Pad4[1];
    int32_t Id;
    /* Id ends at 332; four bytes reach DataZak at 336. */
    unsigned char Pad5[4];
    double DataZak; /* date */
    unsigned char Typ[1 + 1];
    /* Typ ends at 346; six bytes reach PrmWart at 352. */
    unsigned char Pad6[6];
    double PrmWart;
    int32_t PrmTyp;
    int32_t PrmOgolne;
    double CenaMin;
    double DataAkt; /* date */
    int32_t Kto;
    int32_t UpdId;
    unsigned char Lokal[15 + 1];
    unsigned char Status[10 + 1];
    /* Status ends at 408 + 11 = 419; ZapasDni needs 420. */
    unsigned char Pad7[1];
    int32_t ZapasDni;
    unsigned char NaZamow[1 + 1];
    /* NaZamow ends at 426; Objetosc needs 432. */
    unsigned char Pad8[6];
    double Objetosc;
    unsigned char Producent[10 + 1];
    /* Producent ends at 440 + 11 = 451; TermWazn needs 456. */
    unsigned char Pad9[5];
    double TermWazn; /* date */
    int32_t TermDni;
    unsigned char Jm2[3 + 1];
    unsigned char Ukryj[1 + 1];
    unsigned char B2b[1 + 1];
    /* B2b ends at 476; MarzaMin needs 480. */
    unsigned char Pad10[4];
    double MarzaMin;
    unsigned char Koncesja[10 + 1];
    unsigned char Mobil[1 + 1];
    /* KsgTyp fills bytes 501 to 511, so the article ends exactly at 512 with no trailing padding.
       Every position record begins with these 512 bytes and its own fields start at 512. */
    unsigned char KsgTyp[10 + 1];
} TExArt;

ZZ_FIELD(TExArt, Sel, 0, 4, 0, 4);
ZZ_FIELD(TExArt, Artykul, 4, 31, 4, 31);
ZZ_FIELD(TExArt, Indeks, 35, 13, 35, 13);
ZZ_FIELD(TExArt, Ilosc, 48, 8, 48, 8);
ZZ_FIELD(TExArt, CNetto1, 56, 8, 56, 8);
ZZ_FIELD(TExArt, CNetto2, 64, 8, 64, 8);
ZZ_FIELD(TExArt, CNetto3, 72, 8, 72, 8);
ZZ_FIELD(TExArt, CNetto4, 80, 8, 80, 8);
ZZ_FIELD(TExArt, CNetto5, 88, 8, 88, 8);
ZZ_FIELD(TExArt, CNetto6, 96, 8, 96, 8);
ZZ_FIELD(TExArt, CBrutto1, 104, 8, 104, 8);
ZZ_FIELD(TExArt, CBrutto2, 112, 8, 112, 8);
ZZ_FIELD(TExArt, CBrutto3, 120, 8, 120, 8);
ZZ_FIELD(TExArt, CBrutto4, 128, 8, 128, 8);
ZZ_FIELD(TExArt, CBrutto5, 136, 8, 136, 8);
ZZ_FIELD(TExArt, CBrutto6, 144, 8, 144, 8);
ZZ_FIELD(TExArt, Vat, 152, 6, 152, 6);
ZZ_FIELD(TExArt, Uwagi, 158, 21, 158, 21);
ZZ_FIELD(TExArt, Opk, 184, 8, 184, 8);
ZZ_FIELD(TExArt, Kreski, 192, 14, 192, 14);
ZZ_FIELD(TExArt, Sww, 206, 16, 206, 16);
ZZ_FIELD(TExArt, CenaZakup, 224, 8, 224, 8);
ZZ_FIELD(TExArt, Kont, 232, 8, 232, 8);
ZZ_FIELD(TExArt, Waga, 240, 8, 240, 8);
ZZ_FIELD(TExArt, Stanmin, 248, 8, 248, 8);
ZZ_FIELD(TExArt, Rezerwacja, 256, 8, 256, 8);
ZZ_FIELD(TExArt, Dzieln, 264, 8, 264, 8);
ZZ_FIELD(TExArt, IndPowiaz, 272, 13, 272, 13);
ZZ_FIELD(TExArt, Pkwiu, 285, 16, 285, 16);
ZZ_FIELD(TExArt, DataSpr, 304, 8, 304, 8);
ZZ_FIELD(TExArt, Jm, 312, 4, 312, 4);
ZZ_FIELD(TExArt, Logo, 316, 11, 316, 11);
ZZ_FIELD(TExArt, Id, 328, 4, 328, 4);
ZZ_FIELD(TExArt, DataZak, 336, 8, 336, 8);
ZZ_FIELD(TExArt, Typ, 344, 2, 344, 2);
ZZ_FIELD(TExArt, PrmWart, 352, 8, 352, 8);
ZZ_FIELD(TExArt, PrmTyp, 360, 4, 360, 4);
ZZ_FIELD(TExArt, PrmOgolne, 364, 4, 364, 4);
ZZ_FIELD(TExArt, CenaMin, 368, 8, 368, 8);
ZZ_FIELD(TExArt, DataAkt, 376, 8, 376, 8);
ZZ_FIELD(TExArt, Kto, 384, 4, 384, 4);
ZZ_FIELD(TExArt, UpdId, 388, 4, 388, 4);
ZZ_FIELD(TExArt, Lokal, 392, 16, 392, 16);
ZZ_FIELD(TExArt, Status, 408, 11, 408, 11);
ZZ_FIELD(TExArt, ZapasDni, 420, 4, 420, 4);
ZZ_FIELD(TExArt, NaZamow, 424, 2, 424, 2);
ZZ_FIELD(TExArt, Objetosc, 432, 8, 432, 8);
ZZ_FIELD(TExArt, Producent, 440, 11, 440, 11);
ZZ_FIELD(TExArt, TermWazn, 456, 8, 456, 8);
ZZ_FIELD(TExArt, TermDni, 464, 4, 464, 4);
ZZ_FIELD(TExArt, Jm2, 468, 4, 468, 4);
ZZ_FIELD(TExArt, Ukryj, 472, 2, 472, 2);
ZZ_FIELD(TExArt, B2b, 474, 2, 474, 2);
ZZ_FIELD(TExArt, MarzaMin, 480, 8, 480, 8);
ZZ_FIELD(TExArt, Koncesja, 488, 11, 488, 11);
ZZ_FIELD(TExArt, Mobil, 499, 2, 499, 2);
ZZ_FIELD(TExArt, KsgTyp, 501, 11, 501, 11);
ZZ_SIZE(TExArt, 512, 512);

/* Header of a class D or E document: the customer, then one row of MAT_OEW. */
typedef struct TExOew {
    /* Embedded by value, so the header's own fields start at 688, after the whole customer record. */
    TExKon Odbiorca;
    unsigned char Dokument[10 + 1];
    /* Dokument ends at 699; five bytes bring Data to 704. */
    unsigned char Pad1[5];
    double Data; /* date */
    int32_t Kon;
    /* Kon ends at 716; DataSpr needs 720. */
    unsigned char Pad2[4];
    double DataSpr; /* date */
    double Termin;  /* date */
    unsigned char Sposob[15 + 1];
    unsigned char Uwagi[30 + 1];
    unsigned char Zamowienie[10 + 1];
    unsigned char Rozl[1 + 1];
    int32_t Kto;
    unsigned char Dotyczy[10 + 1];
    /* Dotyczy ends at 800 + 11 = 811; Akw needs 812. */
    unsigned char Pad3[1];
    int32_t Akw;
    unsigned char Ntbr[1 + 1];
    unsigned char Typ[2 + 1];
    unsigned char Sel[3 + 1];
    /* Sel ends at 821 + 4 = 825; seven bytes reach Winien at 832. */
    unsigned char Pad4[7];
    double Winien;
    double Ma;
    double Winien2;
    double Ma2;
    unsigned char Fisk[1 + 1];
    unsigned char Dzb[1 + 1];
    unsigned char DokZewn[20 + 1];
    unsigned char Potw[1 + 1];
    unsigned char Odbiera[35 + 1];
    unsigned char Fixed[1 + 1];
    unsigned char Waluta[3 + 1];
    /* Waluta ends at 933; Kurs needs 936. */
    unsigned char Pad5[3];
    double Kurs;
    int32_t Druk;
    unsigned char Transport[10 + 1];
    /* Transport ends at 948 + 11 = 959; Problem needs 960. */
    unsigned char Pad6[1];
    int32_t Problem;
    unsigned char KasaID[2 + 1];
    unsigned char Weryf[1 + 1];
    /* Weryf ends at 969; seven bytes reach DataFra at 976. */
    unsigned char Pad7[7];
    double DataFra; /* date */
    double Zdepozyt;
} TExOew;

ZZ_FIELD(TExOew, Odbiorca, 0, 688, 0, 688);
ZZ_FIELD(TExOew, Dokument, 688, 11, 688, 11);
ZZ_FIELD(TExOew, Data, 704, 8, 704, 8);
ZZ_FIELD(TExOew, Kon, 712, 4, 712, 4);
ZZ_FIELD(TExOew, DataSpr, 720, 8, 720, 8);
ZZ_FIELD(TExOew, Termin, 728, 8, 728, 8);
ZZ_FIELD(TExOew, Sposob, 736, 16, 736, 16);
ZZ_FIELD(TExOew, Uwagi, 752, 31, 752, 31);
ZZ_FIELD(TExOew, Zamowienie, 783, 11, 783, 11);
ZZ_FIELD(TExOew, Rozl, 794, 2, 794, 2);
ZZ_FIELD(TExOew, Kto, 796, 4, 796, 4);
ZZ_FIELD(TExOew, Dotyczy, 800, 11, 800, 11);
ZZ_FIELD(TExOew, Akw, 812, 4, 812, 4);
ZZ_FIELD(TExOew, Ntbr, 816, 2, 816, 2);
ZZ_FIELD(TExOew, Typ, 818, 3, 818, 3);
ZZ_FIELD(TExOew, Sel, 821, 4, 821, 4);
ZZ_FIELD(TExOew, Winien, 832, 8, 832, 8);
ZZ_FIELD(TExOew, Ma, 840, 8, 840, 8);
ZZ_FIELD(TExOew, Winien2, 848, 8, 848, 8);
ZZ_FIELD(TExOew, Ma2, 856, 8, 856, 8);
ZZ_FIELD(TExOew, Fisk, 864, 2, 864, 2);
ZZ_FIELD(TExOew, Dzb, 866, 2, 866, 2);
ZZ_FIELD(TExOew, DokZewn, 868, 21, 868, 21);
ZZ_FIELD(TExOew, Potw, 889, 2, 889, 2);
ZZ_FIELD(TExOew, Odbiera, 891, 36, 891, 36);
ZZ_FIELD(TExOew, Fixed, 927, 2, 927, 2);
ZZ_FIELD(TExOew, Waluta, 929, 4, 929, 4);
ZZ_FIELD(TExOew, Kurs, 936, 8, 936, 8);
ZZ_FIELD(TExOew, Druk, 944, 4, 944, 4);
ZZ_FIELD(TExOew, Transport, 948, 11, 948, 11);
ZZ_FIELD(TExOew, Problem, 960, 4, 960, 4);
ZZ_FIELD(TExOew, KasaID, 964, 3, 964, 3);
ZZ_FIELD(TExOew, Weryf, 967, 2, 967, 2);
ZZ_FIELD(TExOew, DataFra, 976, 8, 976, 8);
ZZ_FIELD(TExOew, Zdepozyt, 984, 8, 984, 8);
/* 984 + 8 = 992: Zdepozyt closes the record with no trailing padding. */
ZZ_SIZE(TExOew, 992, 992);

/* One position of a class D or E document: the article, then one MAT_ROZ row. */
typedef struct TExRoz {
    TExArt Art;
    int32_t Id;
    int32_t Poz;
    int32_t Pozp;
    unsigned char Sel[3 + 1];
    double CenaNetto;
    double CenaBrutto;
    double Data; /* date */
    int32_t Kon;
    /* Kon ends at 556; Ilosc needs 560. */
    unsigned char Pad1[4];
    double Ilosc;
    unsigned char Dokument[10 + 1];
    unsigned char Vat[5 + 1];
    unsigned char Klasa[1 + 1];
    /* Klasa ends at 585 + 2 = 587; Akw needs 588. */
    unsigned char Pad2[1];
    int32_t Akw;
    double CenaEwid;
    double CenaEwidBr;
    unsigned char Sgn[1 + 1];
    unsigned char Dzb[1 + 1];
    int32_t Lp;
    int32_t Wydal;
    /* Wydal ends at 620; Kompensata needs 624. */
    unsigned char Pad3[4];
    double Kompensata;
    unsigned char Namins[1 + 1];
    /* Namins ends at 634; six bytes reach Odchylenie at 640. */
    unsigned char Pad4[6];
    double Odchylenie;
    unsigned char Deal[1 + 1];
    /* Deal ends at 650. These six bytes pad the record to 656, so the next element of a Roz array
       starts on an 8-byte boundary. */
    unsigned char Pad5[6];
} TExRoz;

ZZ_FIELD(TExRoz, Art, 0, 512, 0, 512);
ZZ_FIELD(TExRoz, Id, 512, 4, 512, 4);
ZZ_FIELD(TExRoz, Poz, 516, 4, 516, 4);
ZZ_FIELD(TExRoz, Pozp, 520, 4, 520, 4);
ZZ_FIELD(TExRoz, Sel, 524, 4, 524, 4);
ZZ_FIELD(TExRoz, CenaNetto, 528, 8, 528, 8);
ZZ_FIELD(TExRoz, CenaBrutto, 536, 8, 536, 8);
ZZ_FIELD(TExRoz, Data, 544, 8, 544, 8);
ZZ_FIELD(TExRoz, Kon, 552, 4, 552, 4);
ZZ_FIELD(TExRoz, Ilosc, 560, 8, 560, 8);
ZZ_FIELD(TExRoz, Dokument, 568, 11, 568, 11);
ZZ_FIELD(TExRoz, Vat, 579, 6, 579, 6);
ZZ_FIELD(TExRoz, Klasa, 585, 2, 585, 2);
ZZ_FIELD(TExRoz, Akw, 588, 4, 588, 4);
ZZ_FIELD(TExRoz, CenaEwid, 592, 8, 592, 8);
ZZ_FIELD(TExRoz, CenaEwidBr, 600, 8, 600, 8);
ZZ_FIELD(TExRoz, Sgn, 608, 2, 608, 2);
ZZ_FIELD(TExRoz, Dzb, 610, 2, 610, 2);
ZZ_FIELD(TExRoz, Lp, 612, 4, 612, 4);
ZZ_FIELD(TExRoz, Wydal, 616, 4, 616, 4);
ZZ_FIELD(TExRoz, Kompensata, 624, 8, 624, 8);
ZZ_FIELD(TExRoz, Namins, 632, 2, 632, 2);
ZZ_FIELD(TExRoz, Odchylenie, 640, 8, 640, 8);
ZZ_FIELD(TExRoz, Deal, 648, 2, 648, 2);
ZZ_SIZE(TExRoz, 656, 656);

/* Header of a class L document: one row of MAT_DZA with the supplier inside. */
typedef struct TExDza {
    unsigned char Dokument[10 + 1];
    /* Dokument ends at 11; five bytes bring Data to 16. */
    unsigned char Pad1[5];
    double Data; /* date */
    int32_t Kon;
    /* Kon ends at 28; the embedded supplier starts at 32. */
    unsigned char Pad2[4];
    TExKonEx Dostawca;
    double Winien;
    double Ma;
    double DataDst; /* date */
    double Termin;  /* date */
    unsigned char Sposob[15 + 1];
    unsigned char Uwagi[30 + 1];
    unsigned char DokZewn[15 + 1];
    /* DokZewn ends at 623 + 16 = 639; Status needs 640. */
    unsigned char Pad3[1];
    double Status;
    int32_t Kto;
    unsigned char Typ[2 + 1];
    unsigned char Sel[3 + 1];
    unsigned char Potw[1 + 1];
    unsigned char Nadano[1 + 1];
    /* Nadano ends at 663; one trailing byte makes 664. */
    unsigned char Pad4[1];
} TExDza;

ZZ_FIELD(TExDza, Dokument, 0, 11, 0, 11);
ZZ_FIELD(TExDza, Data, 16, 8, 16, 8);
ZZ_FIELD(TExDza, Kon, 24, 4, 24, 4);
ZZ_FIELD(TExDza, Dostawca, 32, 512, 32, 512);
ZZ_FIELD(TExDza, Winien, 544, 8, 544, 8);
ZZ_FIELD(TExDza, Ma, 552, 8, 552, 8);
ZZ_FIELD(TExDza, DataDst, 560, 8, 560, 8);
ZZ_FIELD(TExDza, Termin, 568, 8, 568, 8);
ZZ_FIELD(TExDza, Sposob, 576, 16, 576, 16);
ZZ_FIELD(TExDza, Uwagi, 592, 31, 592, 31);
ZZ_FIELD(TExDza, DokZewn, 623, 16, 623, 16);
ZZ_FIELD(TExDza, Status, 640, 8, 640, 8);
ZZ_FIELD(TExDza, Kto, 648, 4, 648, 4);
ZZ_FIELD(TExDza, Typ, 652, 3, 652, 3);
ZZ_FIELD(TExDza, Sel, 655, 4, 655, 4);
ZZ_FIELD(TExDza, Potw, 659, 2, 659, 2);
ZZ_FIELD(TExDza, Nadano, 661, 2, 661, 2);
ZZ_SIZE(TExDza, 664, 664);

/* One position of a class L document: the article, then one row of MAT_DZP. */
typedef struct TExDzp {
    TExArt Art;
    int32_t Id;
    int32_t Poz;
    double Ilosc;
    double CenaZakup;
    double CenaEwid;
    /* A pointer of 4 bytes on 32-bit and 8 on 64-bit, so Kon moves from 548 to 552. NULL means
       empty; otherwise it is a zero-terminated text whose length ZzStringLength gives. */
    char* VAT; /* string */
    int32_t Kon;
#if ZZ_PLUGIN_PTR64
    /* Only on 64-bit: Kon ends at 556 and Data must start at 560. On 32-bit, Kon ends at 552,
       where Data already fits. */
    unsigned char Pad1[4];
#endif
    double Data;    /* date */
    char* Dokument; /* string */
    char* Sel;      /* string */
    double Odchylenie;
    char* Klasa; /* string */
#if !ZZ_PLUGIN_PTR64
    /* Only on 32-bit: Klasa ends at 580 and CenaEwidbr needs 584. On 64-bit, Klasa's 8 bytes end
       at 600, which is already aligned. */
    unsigned char Pad2[4];
#endif
    double CenaEwidbr;
    char* Opis; /* string */
#if !ZZ_PLUGIN_PTR64
    /* Only on 32-bit: Opis ends at 596 and these bytes bring the size to 600. On 64-bit, Opis ends
       at 616. */
    unsigned char Pad3[4];
#endif
} TExDzp;

ZZ_FIELD(TExDzp, Art, 0, 512, 0, 512);
ZZ_FIELD(TExDzp, Id, 512, 4, 512, 4);
ZZ_FIELD(TExDzp, Poz, 516, 4, 516, 4);
ZZ_FIELD(TExDzp, Ilosc, 520, 8, 520, 8);
ZZ_FIELD(TExDzp, CenaZakup, 528, 8, 528, 8);
ZZ_FIELD(TExDzp, CenaEwid, 536, 8, 536, 8);
ZZ_FIELD(TExDzp, VAT, 544, 4, 544, 8);
ZZ_FIELD(TExDzp, Kon, 548, 4, 552, 4);
ZZ_FIELD(TExDzp, Data, 552, 8, 560, 8);
ZZ_FIELD(TExDzp, Dokument, 560, 4, 568, 8);
ZZ_FIELD(TExDzp, Sel, 564, 4, 576, 8);
ZZ_FIELD(TExDzp, Odchylenie, 568, 8, 584, 8);
ZZ_FIELD(TExDzp, Klasa, 576, 4, 592, 8);
ZZ_FIELD(TExDzp, CenaEwidbr, 584, 8, 600, 8);
ZZ_FIELD(TExDzp, Opis, 592, 4, 608, 8);
/* The only position record whose size depends on pointer width: element i of a Dzp array starts at
   i × 600 on 32-bit and at i × 616 on 64-bit. */
ZZ_SIZE(TExDzp, 600, 616);

/* Header of a class N document: the customer, then one row of MAT_OFE. */
typedef struct TExOfe {
    TExKon Odbiorca;
    unsigned char Dokument[10 + 1];
    unsigned char Pad1[5];
    double Data; /* date */
    int32_t Kon;
    unsigned char Pad2[4];
    double Winien;
    double Ma;
    double DataDst; /* date */
    double Termin;  /* date */
    /* A pointer at 752 on both builds. Its extra 4 bytes on 64-bit move Uwagi from 756 to 760 and
       DokZewn from 787 to 791. */
    char* Sposob;   /* string */
    unsigned char Uwagi[30 + 1];
    unsigned char DokZewn[15 + 1];
#if ZZ_PLUGIN_PTR64
    /* 64-bit: DokZewn ends at 791 + 16 = 807; one byte reaches 808. */
    unsigned char Pad3[1];
#else
    /* 32-bit: DokZewn ends at 787 + 16 = 803; five bytes reach 808, so Status and every later
       field keep the same offset on both builds. */
    unsigned char Pad3[5];
#endif
    double Status;
    int32_t Kto;
    unsigned char Typ[2 + 1];
    unsigned char Sel[3 + 1];
    /* Sel ends at 823 + 4 = 827; Akw needs 828. */
    unsigned char Pad4[1];
    int32_t Akw;
    unsigned char Potw[1 + 1];
    unsigned char Waluta[3 + 1];
    /* Waluta ends at 834 + 4 = 838; Kurs needs 840. */
    unsigned char Pad5[2];
    double Kurs;
} TExOfe;

ZZ_FIELD(TExOfe, Odbiorca, 0, 688, 0, 688);
ZZ_FIELD(TExOfe, Dokument, 688, 11, 688, 11);
ZZ_FIELD(TExOfe, Data, 704, 8, 704, 8);
ZZ_FIELD(TExOfe, Kon, 712, 4, 712, 4);
ZZ_FIELD(TExOfe, Winien, 720, 8, 720, 8);
ZZ_FIELD(TExOfe, Ma, 728, 8, 728, 8);
ZZ_FIELD(TExOfe, DataDst, 736, 8, 736, 8);
ZZ_FIELD(TExOfe, Termin, 744, 8, 744, 8);
ZZ_FIELD(TExOfe, Sposob, 752, 4, 752, 8);
ZZ_FIELD(TExOfe, Uwagi, 756, 31, 760, 31);
ZZ_FIELD(TExOfe, DokZewn, 787, 16, 791, 16);
ZZ_FIELD(TExOfe, Status, 808, 8, 808, 8);
ZZ_FIELD(TExOfe, Kto, 816, 4, 816, 4);
ZZ_FIELD(TExOfe, Typ, 820, 3, 820, 3);
ZZ_FIELD(TExOfe, Sel, 823, 4, 823, 4);
ZZ_FIELD(TExOfe, Akw, 828, 4, 828, 4);
ZZ_FIELD(TExOfe, Potw, 832, 2, 832, 2);
ZZ_FIELD(TExOfe, Waluta, 834, 4, 834, 4);
ZZ_FIELD(TExOfe, Kurs, 840, 8, 840, 8);
/* Pad3 absorbs the pointer's width, so the record is 848 bytes on both builds. */
ZZ_SIZE(TExOfe, 848, 848);

/* One position of a class N document: the article, then one row of MAT_OFP. */
typedef struct TExOfp {
    TExArt Art;
    int32_t Id;
    int32_t Poz;
    double Ilosc;
    double CenaNetto;
    unsigned char Vat[5 + 1];
    /* Vat ends at 536 + 6 = 542; Kon needs 544. */
    unsigned char Pad1[2];
    int32_t Kon;
    /* Kon ends at 548; Data needs 552. */
    unsigned char Pad2[4];
    double Data; /* date */
    unsigned char Dokument[10 + 1];
    unsigned char Sel[3 + 1];
    /* Sel ends at 571 + 4 = 575; one byte brings CenaBrutto to 576. */
    unsigned char Pad3[1];
    double CenaBrutto;
} TExOfp;

ZZ_FIELD(TExOfp, Art, 0, 512, 0, 512);
ZZ_FIELD(TExOfp, Id, 512, 4, 512, 4);
ZZ_FIELD(TExOfp, Poz, 516, 4, 516, 4);
ZZ_FIELD(TExOfp, Ilosc, 520, 8, 520, 8);
ZZ_FIELD(TExOfp, CenaNetto, 528, 8, 528, 8);
ZZ_FIELD(TExOfp, Vat, 536, 6, 536, 6);
ZZ_FIELD(TExOfp, Kon, 544, 4, 544, 4);
ZZ_FIELD(TExOfp, Data, 552, 8, 552, 8);
ZZ_FIELD(TExOfp, Dokument, 560, 11, 560, 11);
ZZ_FIELD(TExOfp, Sel, 571, 4, 571, 4);
ZZ_FIELD(TExOfp, CenaBrutto, 576, 8, 576, 8);
ZZ_SIZE(TExOfp, 584, 584);

/* One loaded document. Only DokKlasa, BtoN and the two sections of its class
 * are filled; the other sections are all zero. */
typedef struct TExDok {
    /* A ZZ_KLASA_ code that chooses the filled pair of sections: D or E fill Oew and Roz, L fills
       Dza and Dzp, and N fills Ofe and Ofp. */
    unsigned char DokKlasa;
    unsigned char BtoN;
    /* Two bytes are used and six padded, so Oew starts at 8. */
    unsigned char Pad1[6];
    TExOew Oew;
    /* Positions of a D or E document. Count them with ZzArrayLength(info->ExDok.Roz) and index
       them as an ordinary C array. */
    TExRoz* Roz; /* array */
#if !ZZ_PLUGIN_PTR64
    /* 32-bit only: the pointer plus these four bytes take the same 8 bytes as a 64-bit pointer, so
       Dza stays at 1008 on both builds. */
    unsigned char Pad2[4];
#endif
    TExDza Dza;
    /* Positions of an L document, counted the same way as Roz. */
    TExDzp* Dzp; /* array */
#if !ZZ_PLUGIN_PTR64
    /* Same role as after Roz: keeps Ofe at 1680 on both builds. */
    unsigned char Pad3[4];
#endif
    TExOfe Ofe;
    TExOfp* Ofp; /* array */
#if !ZZ_PLUGIN_PTR64
    /* Brings the record to 2536 on 32-bit, the same size the 8-byte pointer gives on 64-bit. */
    unsigned char Pad4[4];
#endif
} TExDok;

ZZ_FIELD(TExDok, DokKlasa, 0, 1, 0, 1);
ZZ_FIELD(TExDok, BtoN, 1, 1, 1, 1);
ZZ_FIELD(TExDok, Oew, 8, 992, 8, 992);
ZZ_FIELD(TExDok, Roz, 1000, 4, 1000, 8);
ZZ_FIELD(TExDok, Dza, 1008, 664, 1008, 664);
ZZ_FIELD(TExDok, Dzp, 1672, 4, 1672, 8);
ZZ_FIELD(TExDok, Ofe, 1680, 848, 1680, 848);
ZZ_FIELD(TExDok, Ofp, 2528, 4, 2528, 8);
/* The same size on both builds, so the fields of TGenerateInfo after ExDok never move with pointer
   width. */
ZZ_SIZE(TExDok, 2536, 2536);

/* Module settings, firm data and contractor name of one job. */
typedef struct TJobInfo {
    /* text[255]: byte 0 holds the length, 0 to 255, and the characters follow. */
    unsigned char Email[255 + 1];
    unsigned char EmailSubject[128 + 1];
    unsigned char EmailMsg[255 + 1];
    unsigned char FtpHost[128 + 1];
    /* FtpHost ends at 641 + 129 = 770; two bytes align FtpPort to 772. */
    unsigned char Pad1[2];
    int32_t FtpPort;
    unsigned char FtpUser[32 + 1];
    unsigned char FtpPass[32 + 1];
    unsigned char FrmLogo[128 + 1];
    unsigned char FrmNazwa[128 + 1];
    unsigned char FrmAdres[128 + 1];
    unsigned char FrmIdent[128 + 1];
    unsigned char FrmMiejsc[128 + 1];
    unsigned char FrmKod[128 + 1];
    unsigned char FrmUlica[128 + 1];
    unsigned char FrmKonto[128 + 1];
    /* Eight firm texts of 129 bytes end at 842 + 8 × 129 = 1874; two bytes bring ModId to 1876. */
    unsigned char Pad2[2];
    int32_t ModId;
    unsigned char KonLogo[10 + 1];
    unsigned char KonNazwa[50 + 1];
    /* A single byte, not a text field, so it has no length prefix. */
    unsigned char SmtpDedicated;
    unsigned char SmtpHost[255 + 1];
    /* SmtpHost ends at 1943 + 256 = 2199; one byte aligns SmtpPort to 2200. */
    unsigned char Pad3[1];
    int32_t SmtpPort;
    unsigned char SmtpEmail[255 + 1];
    unsigned char SmtpUser[255 + 1];
    unsigned char SmtpPass[255 + 1];
} TJobInfo;

ZZ_FIELD(TJobInfo, Email, 0, 256, 0, 256);
ZZ_FIELD(TJobInfo, EmailSubject, 256, 129, 256, 129);
ZZ_FIELD(TJobInfo, EmailMsg, 385, 256, 385, 256);
ZZ_FIELD(TJobInfo, FtpHost, 641, 129, 641, 129);
ZZ_FIELD(TJobInfo, FtpPort, 772, 4, 772, 4);
ZZ_FIELD(TJobInfo, FtpUser, 776, 33, 776, 33);
ZZ_FIELD(TJobInfo, FtpPass, 809, 33, 809, 33);
ZZ_FIELD(TJobInfo, FrmLogo, 842, 129, 842, 129);
ZZ_FIELD(TJobInfo, FrmNazwa, 971, 129, 971, 129);
ZZ_FIELD(TJobInfo, FrmAdres, 1100, 129, 1100, 129);
ZZ_FIELD(TJobInfo, FrmIdent, 1229, 129, 1229, 129);
ZZ_FIELD(TJobInfo, FrmMiejsc, 1358, 129, 1358, 129);
ZZ_FIELD(TJobInfo, FrmKod, 1487, 129, 1487, 129);
ZZ_FIELD(TJobInfo, FrmUlica, 1616, 129, 1616, 129);
ZZ_FIELD(TJobInfo, FrmKonto, 1745, 129, 1745, 129);
ZZ_FIELD(TJobInfo, ModId, 1876, 4, 1876, 4);
ZZ_FIELD(TJobInfo, KonLogo, 1880, 11, 1880, 11);
ZZ_FIELD(TJobInfo, KonNazwa, 1891, 51, 1891, 51);
ZZ_FIELD(TJobInfo, SmtpDedicated, 1942, 1, 1942, 1);
ZZ_FIELD(TJobInfo, SmtpHost, 1943, 256, 1943, 256);
ZZ_FIELD(TJobInfo, SmtpPort, 2200, 4, 2200, 4);
ZZ_FIELD(TJobInfo, SmtpEmail, 2204, 256, 2204, 256);
ZZ_FIELD(TJobInfo, SmtpUser, 2460, 256, 2460, 256);
ZZ_FIELD(TJobInfo, SmtpPass, 2716, 256, 2716, 256);
/* No doubles or pointers, so the record's alignment is 4 and 2972, where SmtpPass ends, needs no
   trailing padding. */
ZZ_SIZE(TJobInfo, 2972, 2972);

/* The generation record handed to GenerateDoc. */
typedef struct TGenerateInfo {
    TExDok ExDok;
    /* text[255] naming the output folder. Copy Dir[0] bytes from Dir + 1 and add a terminator
       before using it as a path: a zero follows the text only when the length is below 255. */
    unsigned char Dir[255 + 1];
    int32_t JobId;
    TJobInfo JobInfo;
    /* A fixed 4 bytes on both builds, unlike a pointer, so the fields after it keep their offsets. */
    uint32_t WindowHandle;
    /* Holds one of the ZZ_SEND_ values. */
    unsigned char SendKind;
    /* Non-zero once GenerateDoc returns reports a failure. PluginErrorMsg is then a text[255]:
       byte 0 is the length, followed by up to 255 characters. */
    unsigned char PluginError;
    unsigned char PluginErrorMsg[255 + 1];
    /* PluginErrorMsg ends at 5774 + 256 = 6030; two bytes make 6032, a multiple of 8 as required
       by the doubles in TExDok. */
    unsigned char Pad1[2];
} TGenerateInfo;

ZZ_FIELD(TGenerateInfo, ExDok, 0, 2536, 0, 2536);
ZZ_FIELD(TGenerateInfo, Dir, 2536, 256, 2536, 256);
ZZ_FIELD(TGenerateInfo, JobId, 2792, 4, 2792, 4);
ZZ_FIELD(TGenerateInfo, JobInfo, 2796, 2972, 2796, 2972);
ZZ_FIELD(TGenerateInfo, WindowHandle, 5768, 4, 5768, 4);
ZZ_FIELD(TGenerateInfo, SendKind, 5772, 1, 5772, 1);
ZZ_FIELD(TGenerateInfo, PluginError, 5773, 1, 5773, 1);
ZZ_FIELD(TGenerateInfo, PluginErrorMsg, 5774, 256, 5774, 256);
ZZ_SIZE(TGenerateInfo, 6032, 6032);

/* Length of a string field (0 for NULL). */
static inline int32_t ZzStringLength(const char* s) {
    /* Reads the int32 stored just before the first character, so it is meaningful only for strings
       the program placed in a record, not for a buffer the plugin made itself. For "ABC", that
       int32 is 3. */
    return s ? ((const int32_t*)(const void*)s)[-1] : 0;
}

/* Element count of an array field (0 for NULL). */
static inline int32_t ZzArrayLength(const void* first) {
    /* The same scheme for arrays: the count sits in the 4 bytes before element 0, and the
       reference count before it is not read. ZzArrayLength(info->ExDok.Roz) gives the number of
       positions. */
    return first ? ((const int32_t*)first)[-1] : 0;
}

/* The entry point every plugin exports. */
typedef void (*TGenerateDocProc)(TGenerateInfo* info);

#if defined(_WIN32)
/* Puts GenerateDoc in the DLL's export table on Windows. */
#define ZZ_PLUGIN_EXPORT __declspec(dllexport)
#else
/* Default visibility keeps GenerateDoc in the dynamic symbol table even when a plugin is built
   with -fvisibility=hidden. */
#define ZZ_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

/* Declared inside extern "C", so the exported name stays GenerateDoc without C++ name mangling;
   its type matches TGenerateDocProc. */
ZZ_PLUGIN_EXPORT void GenerateDoc(TGenerateInfo* info);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUZADA_PLUGIN_H */
