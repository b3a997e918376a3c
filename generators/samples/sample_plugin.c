/*
 * Sample ZavuzaDa native plugin.
 *
 * Writes the job's document as a plain text file "<symbol>.txt" (Windows
 * line ends) into the job's working folder: the header, the contractor and
 * every position, for documents of any class. Texts in the record are Windows-1250 and are
 * written as they are, so the file is a Windows-1250 text too.
 *
 * Build: any C compiler, against sdk/zavuzada_plugin.h, as a shared library
 * exporting GenerateDoc; copy the library into the program's plugins/ folder
 * and name it in the routing module (PLUGNAME), e.g. "sample_plugin.so".
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "sdk/zavuzada_plugin.h"

/* text[N] fields: the length in byte 0, the characters after it. */
#define TEXT(field) (int)(field)[0], (const char*)(field) + 1

/* string fields: NULL stands for the empty text. */
static const char* str(const char* s) {
    return s ? s : "";
}

/* Dates count days from 1899-12-30; print them as yyyy.mm.dd. */
static void format_date(double days, char out[64]) {
    /* days since 1970-01-01, then the civil date (H. Hinnant's algorithm) */
    long z = (long)floor(days) - 25569 + 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    long d = doy - (153 * mp + 2) / 5 + 1;
    long m = mp < 10 ? mp + 3 : mp - 9;
    long y = yoe + era * 400 + (m <= 2);
    snprintf(out, 64, "%04ld.%02ld.%02ld", y, m, d);
}

/* Failure: PluginError non-zero and the message as text[255]. */
static void fail(TGenerateInfo* info, const char* message) {
    size_t n = strlen(message);
    if (n > 255)
        n = 255;
    info->PluginError = 1;
    info->PluginErrorMsg[0] = (unsigned char)n;
    memcpy(info->PluginErrorMsg + 1, message, n);
}

static void write_customer(FILE* f, const TExKon* k) {
    fprintf(f, "Odbiorca:   %.*s (%.*s)\r\n", TEXT(k->Nazwa), TEXT(k->Logo));
    fprintf(f, "Adres:      %.*s\r\n", TEXT(k->Adres));
    fprintf(f, "NIP:        %.*s\r\n", TEXT(k->Ident));
}

static void write_article(FILE* f, int i, const TExArt* a, double qty, double price) {
    fprintf(f, "%3d. %-12.*s %-30.*s %10.3f %-3.*s %12.2f\r\n", i + 1, TEXT(a->Indeks),
            TEXT(a->Artykul), qty, TEXT(a->Jm), price);
}

ZZ_PLUGIN_EXPORT void GenerateDoc(TGenerateInfo* info) {
    const TExDok* dok = &info->ExDok;
    char path[512], date[64], term[64];
    const unsigned char* symbol;
    FILE* f;
    int i, n;

    /* The symbol of the document names the file. */
    switch (dok->DokKlasa) {
        case ZZ_KLASA_D:
        case ZZ_KLASA_E:
            symbol = dok->Oew.Dokument;
            break;
        case ZZ_KLASA_L:
            symbol = dok->Dza.Dokument;
            break;
        case ZZ_KLASA_N:
            symbol = dok->Ofe.Dokument;
            break;
        default:
            fail(info, "Nieznana klasa dokumentu");
            return;
    }
    snprintf(path, sizeof path, "%.*s%.*s.txt", TEXT(info->Dir), TEXT(symbol));
    for (i = info->Dir[0]; path[i]; ++i) {
        if (path[i] == '/' || path[i] == ' ')
            path[i] = '_'; /* keep it in Dir */
    }

    f = fopen(path, "wb");
    if (!f) {
        fail(info, "Nie mo\xbfna utworzy\xe6 pliku dokumentu"); /* Windows-1250 */
        return;
    }
    fprintf(f, "Dokument:   %.*s (klasa %c)\r\n", TEXT(symbol), " DELN"[dok->DokKlasa]);
    fprintf(f, "Nadawca:    %.*s\r\n", TEXT(info->JobInfo.FrmNazwa));

    if (dok->DokKlasa == ZZ_KLASA_D || dok->DokKlasa == ZZ_KLASA_E) {
        format_date(dok->Oew.Data, date);
        format_date(dok->Oew.Termin, term);
        fprintf(f, "Data:       %s   Termin: %s\r\n", date, term);
        write_customer(f, &dok->Oew.Odbiorca);
        fprintf(f, "Pozycje:\r\n");
        n = ZzArrayLength(dok->Roz);
        for (i = 0; i < n; ++i)
            write_article(f, i, &dok->Roz[i].Art, dok->Roz[i].Ilosc, dok->Roz[i].CenaNetto);
    } else if (dok->DokKlasa == ZZ_KLASA_L) {
        format_date(dok->Dza.Data, date);
        format_date(dok->Dza.Termin, term);
        fprintf(f, "Data:       %s   Termin: %s\r\n", date, term);
        fprintf(f, "Dostawca:   %.*s (%.*s)\r\n", TEXT(dok->Dza.Dostawca.Nazwa),
                TEXT(dok->Dza.Dostawca.Logo));
        fprintf(f, "Adres:      %.*s\r\n", TEXT(dok->Dza.Dostawca.Adres));
        fprintf(f, "Pozycje:\r\n");
        n = ZzArrayLength(dok->Dzp);
        for (i = 0; i < n; ++i) {
            write_article(f, i, &dok->Dzp[i].Art, dok->Dzp[i].Ilosc, dok->Dzp[i].CenaZakup);
            fprintf(f, "     %s\r\n", str(dok->Dzp[i].Opis)); /* a string field */
        }
    } else {
        format_date(dok->Ofe.Data, date);
        format_date(dok->Ofe.Termin, term);
        fprintf(f, "Data:       %s   Termin: %s   Sposob: %s\r\n", date, term,
                str(dok->Ofe.Sposob));
        write_customer(f, &dok->Ofe.Odbiorca);
        fprintf(f, "Pozycje:\r\n");
        n = ZzArrayLength(dok->Ofp);
        for (i = 0; i < n; ++i)
            write_article(f, i, &dok->Ofp[i].Art, dok->Ofp[i].Ilosc, dok->Ofp[i].CenaNetto);
    }

    if (fclose(f) != 0)
        fail(info,
             "B\xb3\xb9"
             "d zapisu pliku dokumentu");
}
