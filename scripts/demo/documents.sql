/* New documents, written the way the ERP writes them: header and positions
   in one transaction. The insert triggers of the headers queue the jobs,
   which the worker sees once this transaction commits. UTF-8 here; demo.sh
   fills in @TODAY@ (yyyymmdd) and @NO@ (a number for the symbols) and turns
   the text into Windows-1250. */

/* Issue document WZ for customer 1: sample PHP script, e-mail. */
INSERT INTO MAT_OEW (DOKUMENT, DATA, KON, DATA_SPR, TERMIN, SPOSOB, UWAGI, ZAMOWIENIE, TYP, SEL,
    WINIEN, MA, DZB, ODBIERA, WALUTA, KURS, TRANSPORT)
VALUES ('WZ @NO@/26', '@TODAY@', 1, '@TODAY@', '@TODAY@', 'przelew', 'Dostawa poranna', 'ZAM 21', 'WZ',
    'SPO', 91.75, 0, 'N', 'Zdzisław Gęślarz', 'PLN', 1.0000, 'własny');
INSERT INTO MAT_ROZ (ID, POZ, SEL, CENA_NETTO, CEN_BRUTTO, DATA, KON, ILOSC, DOKUMENT, VAT, KLASA, DZB, LP_)
VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM MAT_ROZ), 101, 'SPO', 2.50, 2.63, '@TODAY@', 1, 20.000, 'WZ @NO@/26', '5', 'D', 'N', 1);
INSERT INTO MAT_ROZ (ID, POZ, SEL, CENA_NETTO, CEN_BRUTTO, DATA, KON, ILOSC, DOKUMENT, VAT, KLASA, DZB, LP_)
VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM MAT_ROZ), 102, 'SPO', 3.99, 4.19, '@TODAY@', 1, 10.000, 'WZ @NO@/26', '5', 'D', 'N', 2);
INSERT INTO MAT_ROZ (ID, POZ, SEL, CENA_NETTO, CEN_BRUTTO, DATA, KON, ILOSC, DOKUMENT, VAT, KLASA, DZB, LP_)
VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM MAT_ROZ), 104, 'RYB', 6.50, 7.02, '@TODAY@', 1, 0.500, 'WZ @NO@/26', '8', 'D', 'N', 3);

/* Invoice FV for customer 2: sample native plugin, ZIP, FTP. */
INSERT INTO MAT_OEW (DOKUMENT, DATA, KON, TERMIN, SPOSOB, UWAGI, TYP, SEL, WINIEN, MA, DZB, WALUTA,
    KURS, DATA_FRA)
VALUES ('FV @NO@/26', '@TODAY@', 2, '@TODAY@', 'gotówka', 'Olej i śledzie – dostawa', 'FV', 'SPO',
    179.04, 179.04, 'N', 'PLN', 1.0000, '@TODAY@');
INSERT INTO MAT_ROZ (ID, POZ, SEL, CENA_NETTO, CEN_BRUTTO, DATA, KON, ILOSC, DOKUMENT, VAT, KLASA, DZB, LP_)
VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM MAT_ROZ), 103, 'SPO', 8.13, 8.78, '@TODAY@', 2, 12.000, 'FV @NO@/26', '8', 'E', 'N', 1);
INSERT INTO MAT_ROZ (ID, POZ, SEL, CENA_NETTO, CEN_BRUTTO, DATA, KON, ILOSC, DOKUMENT, VAT, KLASA, DZB, LP_)
VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM MAT_ROZ), 104, 'RYB', 6.50, 7.02, '@TODAY@', 2, 10.000, 'FV @NO@/26', '8', 'E', 'N', 2);

/* Commercial offer OF for customer 1: sample PHP script, e-mail. */
INSERT INTO MAT_OFE (DOKUMENT, DATA, KON, WINIEN, MA, DATA_DST, TERMIN, SPOSOB, UWAGI, STATUS, KTO,
    TYP, SEL, POTW, WALUTA, KURS)
VALUES ('OF @NO@/26', '@TODAY@', 1, 105.56, 0, '@TODAY@', '@TODAY@', 'gotówka', 'Oferta świąteczna',
    0, 3, 'OF', 'SPO', 'N', 'PLN', 1.0000);
INSERT INTO MAT_OFP (ID, POZ, ILOSC, CENA_NETTO, VAT, KON, DATA, DOKUMENT, SEL, CEN_BRUTTO)
VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM MAT_OFP), 101, 40.0, 2.39, '5', 1, '@TODAY@', 'OF @NO@/26', 'SPO', 2.51);
INSERT INTO MAT_OFP (ID, POZ, ILOSC, CENA_NETTO, VAT, KON, DATA, DOKUMENT, SEL, CEN_BRUTTO)
VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM MAT_OFP), 102, 2.5, 3.99, '5', 1, '@TODAY@', 'OF @NO@/26', 'SPO', 4.19);

/* Order ZD to supplier 1: sample native plugin, e-mail through the module's server. */
INSERT INTO MAT_DZA (DOKUMENT, DATA, KON, WINIEN, MA, DATA_DST, TERMIN, SPOSOB, UWAGI, STATUS, KTO,
    TYP, SEL, POTW, NADANO)
VALUES ('ZD @NO@/26', '@TODAY@', 1, 0, 380.00, '@TODAY@', '@TODAY@', 'przelew', 'Cukier na zapas',
    1, 3, 'ZD', 'SPO', 'N', 'N');
INSERT INTO MAT_DZP (ID, POZ, ILOSC, CENA_ZAKUP, CENA_EWID, VAT, KON, DATA, DOKUMENT, SEL, KLASA, OPIS)
VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM MAT_DZP), 102, 100.000, 3.80, 3.80, '5', 1, '@TODAY@', 'ZD @NO@/26', 'SPO', 'L', 'Worki po 1 kg');
COMMIT;
