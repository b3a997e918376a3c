#pragma once
// A fresh dialect-1 host (Vantor) database on the local Firebird server for
// one test suite, filled from hostdb.sql (Windows-1250) and dropped at the end.
//
// Sample data (texts with Polish letters, stored as Windows-1250):
//   MAT_CFG  FRMLOGO "HURTPOL", FRMNAZWA "Hurtownia Spożywcza „Hurtpol” Sp. z o.o.",
//            FRMADRES, FRMIDENT, FRMMIEJSC "Łódź", FRMKOD "90-418", FRMULICA;
//            FRMKONTO1 has WARTOSC "" and the account in OPIS. No ZAVUZADA or VEX_* rows.
//            PARAMETR is CHAR(10) without a key (two rows of one name are allowed).
//   PATCHES  empty (ID INTEGER, DATA CHAR(8), MODUL VARCHAR(20)).
//   MAT_TYP  WZ class D (ATRYBUT "W"), FV class E (ATRYBUT " KTW ": BtoN),
//            PA class E (ATRYBUT "t": no BtoN), ZD class L, OF class N. KLASA is CHAR(3).
//   MAT_ODB  customers 1 "ŻURAWIK" (every column filled, RABAT 5.5, TERMIN 14)
//            and 2 "ŚLĄSK" (few columns, RABAT NULL).
//   MAT_DOS  suppliers 1 "MŁYN" (every column, CRM_STATUS "AKTYWNY  ") and 7
//            "CUKROWNIA" (no customer row with id 7; customer 1 shares id 1).
//   MAT_ART  101 "Mąka pszenna typ 450 1kg" (DATA_SPR "20260105"), 102 cukier
//            (DATA_SPR NULL), 103 olej, 104 "Śledź w oleju 300g".
//   Class D  "WZ 1/2026", customer 1, DZB "N": MAT_ROZ 1 (art 101, 10),
//            2 (art 102, 5), 3 (art 101, 2).
//   Class E  "FV 7/2026", customer 2: MAT_ROZ 4 (art 103, 6), 5 (art 104, 8).
//   Collective D "WZ 2/2026", customer 1, DZB "T": MAT_ROZ 6 (art 102, 4, its own)
//            and MAT_DZB rows pointing at MAT_ROZ 6 and 1.
//   Class L  "ZD 3/2026", supplier 1: MAT_DZP 1 (art 101, 200), 2 (art 102, 50).
//   Class N  "OF 4/2026", customer 2: MAT_OFP 1 (art 103, 10.0), 2 (art 104, 7.5).
// Texts are fixed CHAR columns with blank padding; dates are CHAR(8)
// "yyyymmdd", and a missing date is NULL; prices are NUMERIC(15,2) (doubles in
// dialect 1); MAT_ART.ILOSC, MAT_OFP.ILOSC, MAT_DZA/MAT_OFE.STATUS are DOUBLE PRECISION.
// The domain DMN_TN is CHAR(1) DEFAULT 'N'.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zz {
class FbConnection;
}

namespace zz::test {

class HostDatabase {
public:
    // Creates the database file under /tmp/zz-fb/ (a folder the server can
    // write); the name carries the prefix, the process id and a counter.
    explicit HostDatabase(const std::string& prefix = "hostdb", bool withSampleData = true);
    ~HostDatabase();  // drops the database
    HostDatabase(const HostDatabase&) = delete;
    HostDatabase& operator=(const HostDatabase&) = delete;

    const std::string& Path() const { return path_; }
    // "127.0.0.1:" + Path(): the name the adapter composes from the settings.
    std::string ConnectionName() const;

    // Sets databaseip "127.0.0.1", databaseloc Path(), login SYSDBA and the
    // password in AppConfig(); other settings stay.
    void PointConfigHere() const;

    // Runs statements on the fixture's own connection and commits at once.
    // Exec takes UTF-8 SQL; ExecScript splits a Windows-1250 script at ";".
    void Exec(const std::string& sql);
    void ExecScript(const std::string& cp1250Script);
    // The first column of the first row ("" / 0 when there is no row).
    std::string Scalar(const std::string& sql);       // as UTF-8 text
    std::string ScalarBytes(const std::string& sql);  // as the stored bytes
    std::int64_t ScalarInt(const std::string& sql);

    // Closes the fixture's own attachment (it reopens on the next call), so
    // that a test can count attachments without it.
    void CloseConnection();
    FbConnection& Connection();

    static std::string SysdbaPassword();  // env ZZ_FB_PASSWORD, else the server's file
    static std::string SampleScript();    // hostdb.sql as stored

private:
    std::string path_;
    std::unique_ptr<FbConnection> connection_;
};

// Splits a script at ";" outside quotes and comments; comments are dropped.
std::vector<std::string> SplitSqlScript(const std::string& script);

// Shuts down every TCP connection of this process to the database server's
// port 3050, as a cut network would; returns how many there were. The
// attachments stay in their holders' hands, broken.
int CutDatabaseConnections();

}  // namespace zz::test
