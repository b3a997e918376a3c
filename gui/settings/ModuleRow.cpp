/*
 * Converts module rows between the stored shape and the editor's texts, and maps stored codes to
 * grid labels. FormFromRow trims texts, turns CR LF into line feeds, T/N into booleans and ports
 * into text. RowFromForm reverses this: it cuts each text to its column width and throws Error
 * when the contractor or a port is not a whole number. Contractor kinds travel through the fixed
 * code pairs in KonModeToKind and KindToKonMode.
 */
#include "gui/settings/ModuleRow.h"

#include <charconv>

#include "base/Encoding.h"
#include "base/Error.h"
#include "config/TlsLevel.h"

namespace zz {
namespace {

// Column widths of VEX_MOD, in Windows-1250 characters.
constexpr std::size_t kMaskWidth = 256;
constexpr std::size_t kPluginWidth = 32;
constexpr std::size_t kEmailWidth = 255;
constexpr std::size_t kSubjectWidth = 128;
constexpr std::size_t kMessageWidth = 255;
constexpr std::size_t kHostWidth = 256;  // every SMTP and FTP text

std::string Cut(const std::string& text, std::size_t width) {
    // Text within the width is returned unchanged. Longer text is shortened by Cp1250Left to the
    // given width.
    return Cp1250Length(text) > width ? Cp1250Left(text, width) : text;
}

// Trimmed and cut; NOT NULL columns get a single blank instead of nothing.
std::string StoredText(const std::string& text, std::size_t width) {
    std::string value = Cut(Trim(text), width);
    // For example, an e-mail of "   " trims to nothing and is stored as a single blank.
    return value.empty() ? std::string(" ") : value;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text. So replacing "\n" with "\r\n" in "a\nb" yields
    // "a\r\nb" once, without finding the new line feed again.
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

bool ParseWhole(const std::string& text, int& value) {
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    const char* first = t.data();
    // std::from_chars rejects a leading '+', so it is skipped by hand: " +42 " parses to 42.
    if (*first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
    // The whole trimmed text must be consumed and must fit in an int, so "4x" and a value past
    // INT_MAX both fail.
    return ec == std::errc() && end == t.data() + t.size();
}

int PortNumber(const std::string& text) {
    if (Trim(text).empty())
        return 0;
    int value = 0;
    if (!ParseWhole(text, value))
        throw Error("'" + text + "' nie jest poprawną liczbą całkowitą");
    return value;
}

std::string PortText(int port) {
    return std::to_string(port);
}

}  // namespace

std::string ModuleCellText(const std::string& stored) {
    static const struct {
        const char* stored;
        const char* shown;
    } kMap[] = {
        {"sfEMail", "EMail"}, {"sfFtp", "FTP"}, {"kmOdb", "Odbiorca"}, {"kmDos", "Dostawca"}};
    if (stored.empty())
        return {};
    for (const auto& m : kMap)
        if (stored == m.stored)
            return m.shown;
    return "ERR";
}

std::string KonModeToKind(const std::string& konmode) {
    if (konmode == "kmOdb")
        return kKindCustomer;
    if (konmode == "kmDos")
        return kKindSupplier;
    throw Error("Błąd tłumaczenia rodzaju kontrahenta");
}

std::string KindToKonMode(const std::string& kind) {
    if (kind == kKindCustomer)
        return "kmOdb";
    if (kind == kKindSupplier)
        return "kmDos";
    throw Error("Błąd tłumaczenia rodzaju kontrahenta");
}

TModuleForm NewModuleForm() {
    TModuleForm form;
    form.KonMode = kKindCustomer;
    form.Plugin = kNoPlugin;
    form.SendForm = "EMail";
    form.Subject = "Dokumenty od firmy <FRMLOGO>";
    form.Message = "Dokumenty w załączniku.\n\n" + std::string(37, '=') + "\n<FRMLOGO>\n<FRMADRES>";
    form.SmtpPort = "0";
    form.FtpPort = "0";
    return form;
}

TModuleForm FormFromRow(const TModuleRow& row) {
    TModuleForm form;
    form.Kon = std::to_string(row.KON);
    form.KonMode = KonModeToKind(row.KONMODE);
    form.Mask = Trim(row.DOKMASK);
    form.Plugin = Trim(row.PLUGNAME);
    // Any SENDFORM other than "sfFtp", including an empty one, opens as e-mail.
    form.SendForm = row.SENDFORM == "sfFtp" ? "FTP" : "EMail";
    form.Zip = Trim(row.ZIP) == "T";
    form.Email = Trim(row.EMAIL);
    form.Subject = Trim(row.EMAIL_SUBJECT);
    // The message is not trimmed, so blank lines survive; only CR LF pairs become line feeds.
    form.Message = ReplaceAll(row.EMAIL_MSG, "\r\n", "\n");
    form.SmtpDedicated = Trim(row.SMTP_DEDICATED) == "T";
    form.SmtpHost = Trim(row.SMTP_HOST);
    // A stored port of 0 shows as "0", so an untouched port survives the round trip.
    form.SmtpPort = PortText(row.SMTP_PORT);
    form.SmtpEmail = Trim(row.SMTP_EMAIL);
    form.SmtpUser = Trim(row.SMTP_USER);
    form.SmtpPass = Trim(row.SMTP_PASS);
    // TLS names go through StoredTlsLevel and TlsLevelName in both directions, so form and row
    // carry the name TlsLevelName gives to the parsed level.
    form.SmtpTls = TlsLevelName(StoredTlsLevel(row.SMTP_TLS));
    form.FtpHost = Trim(row.FTP_HOST);
    form.FtpPort = PortText(row.FTP_PORT);
    form.FtpUser = Trim(row.FTP_USER);
    form.FtpPass = Trim(row.FTP_PASS);
    form.FtpTls = TlsLevelName(StoredTlsLevel(row.FTP_TLS));
    return form;
}

TModuleRow RowFromForm(const TModuleForm& form) {
    TModuleRow row;
    if (!ParseWhole(form.Kon, row.KON))
        throw Error("Numer kontrahenta musi być liczbą całkowitą");
    row.KONMODE = KindToKonMode(form.KonMode);
    // Mask and plugin name are trimmed and cut but, unlike the e-mail, SMTP and FTP texts, they
    // may stay empty.
    row.DOKMASK = Cut(Trim(form.Mask), kMaskWidth);
    row.PLUGNAME = Cut(Trim(form.Plugin), kPluginWidth);
    row.SENDFORM = form.SendForm == "FTP" ? "sfFtp" : "sfEMail";
    row.ZIP = form.Zip ? "T" : "N";
    row.EMAIL = StoredText(form.Email, kEmailWidth);
    // Both columns are NOT NULL: an emptied subject or message is kept as a blank.
    row.EMAIL_SUBJECT = StoredText(form.Subject, kSubjectWidth);
    // The cut comes after line feeds become CR LF, so each line break counts as two characters of
    // kMessageWidth. The message is not trimmed first.
    std::string message = Cut(ReplaceAll(form.Message, "\n", "\r\n"), kMessageWidth);
    row.EMAIL_MSG = message.empty() ? std::string(" ") : message;
    row.SMTP_DEDICATED = form.SmtpDedicated ? "T" : "N";
    row.SMTP_HOST = StoredText(form.SmtpHost, kHostWidth);
    row.SMTP_PORT = PortNumber(form.SmtpPort);
    row.SMTP_EMAIL = StoredText(form.SmtpEmail, kHostWidth);
    row.SMTP_USER = StoredText(form.SmtpUser, kHostWidth);
    row.SMTP_PASS = StoredText(form.SmtpPass, kHostWidth);
    row.SMTP_TLS = TlsLevelName(StoredTlsLevel(form.SmtpTls));
    row.FTP_HOST = StoredText(form.FtpHost, kHostWidth);
    row.FTP_PORT = PortNumber(form.FtpPort);
    row.FTP_USER = StoredText(form.FtpUser, kHostWidth);
    row.FTP_PASS = StoredText(form.FtpPass, kHostWidth);
    row.FTP_TLS = TlsLevelName(StoredTlsLevel(form.FtpTls));
    return row;
}

}  // namespace zz
