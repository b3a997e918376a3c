#pragma once
// One routing module (a row of VEX_MOD) and the translation between the
// editor's form and the stored form of the row.
#include <string>

namespace zz {

// The stored form, as the database holds it.
struct TModuleRow {
    int MODID = 0;
    int KON = 0;
    std::string KONMODE;  // "kmOdb" / "kmDos"
    std::string DOKMASK;
    std::string PLUGNAME;
    std::string SENDFORM;  // "sfEMail" / "sfFtp"
    std::string ZIP;       // "T" / "N"
    std::string EMAIL;
    std::string EMAIL_SUBJECT;
    std::string EMAIL_MSG;  // lines separated by CR LF
    std::string SMTP_DEDICATED;
    std::string SMTP_HOST;
    int SMTP_PORT = 0;
    std::string SMTP_EMAIL;
    std::string SMTP_USER;
    std::string SMTP_PASS;
    std::string SMTP_TLS = "may";  // "none", "may", "starttls", "tls"
    std::string FTP_HOST;
    int FTP_PORT = 0;
    std::string FTP_USER;
    std::string FTP_PASS;
    std::string FTP_TLS = "none";
    std::string NAZWA;  // contractor name joined by the list query; not stored
};

// What the editor shows: texts as the controls hold them.
struct TModuleForm {
    std::string Kon;
    std::string KonMode;  // "ODBIORCA" / "DOSTAWCA"
    std::string Mask;
    std::string Plugin;    // "Brak" or a file name
    std::string SendForm;  // "EMail" / "FTP"
    bool Zip = false;
    std::string Email;
    std::string Subject;
    std::string Message;  // lines separated by '\n'
    bool SmtpDedicated = false;
    std::string SmtpHost;
    std::string SmtpPort;
    std::string SmtpEmail;
    std::string SmtpUser;
    std::string SmtpPass;
    std::string SmtpTls = "may";  // the stored level names
    std::string FtpHost;
    std::string FtpPort;
    std::string FtpUser;
    std::string FtpPass;
    std::string FtpTls = "none";
};

inline constexpr const char* kNoPlugin = "Brak";
inline constexpr const char* kKindCustomer = "ODBIORCA";
inline constexpr const char* kKindSupplier = "DOSTAWCA";

// The grid's mapping of SENDFORM and KONMODE values: "EMail", "FTP",
// "Odbiorca", "Dostawca", "ERR" for anything else, "" for empty.
std::string ModuleCellText(const std::string& stored);

// "kmOdb" -> "ODBIORCA", "kmDos" -> "DOSTAWCA"; anything else throws
// zz::Error "Błąd tłumaczenia rodzaju kontrahenta".
std::string KonModeToKind(const std::string& konmode);
// "ODBIORCA" -> "kmOdb", "DOSTAWCA" -> "kmDos"; anything else throws.
std::string KindToKonMode(const std::string& kind);

// A new module: customer, "EMail", subject and five-line message.
TModuleForm NewModuleForm();

// The editor's form of a stored row (plugin taken as stored; the editor
// matches it against its list). Throws for an unknown KONMODE.
TModuleForm FormFromRow(const TModuleRow& row);

// The stored form of the editor's values: trimmed texts, single blank for
// empty e-mail/SMTP/FTP texts, 0 for empty ports, CR LF between message
// lines, every text cut to its column. Throws zz::Error when the contractor
// or a port is not a whole number.
TModuleRow RowFromForm(const TModuleForm& form);

}  // namespace zz
