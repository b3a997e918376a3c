/*
 * Fills the placeholders of a module's e-mail subject and text from a job's generation record.
 * ReplacePlaceholders builds a table of placeholder/value pairs, taking the document's symbol and
 * date from DocumentStampOf and writing the date with FormatMailDate. It then runs
 * ReplaceAllIgnoreCase once per pair, in table order. Case folding covers only A–Z, so letters
 * outside ASCII must match byte for byte.
 */
#include "delivery/MailPlaceholders.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "delivery/RecordText.h"

namespace zz {
namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchesAt(const std::string& text, std::size_t at, const std::string& pattern) {
    // The only caller passes at < text.size(), so this subtraction cannot wrap, and it avoids
    // adding at + pattern.size().
    if (text.size() - at < pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (Lower(text[at + i]) != Lower(pattern[i]))
            return false;
    return true;
}

}  // namespace

std::string FormatMailDate(double days) {
    using namespace std::chrono;
    // floor drops the time of day and moves negative values to the earlier day: 1 gives
    // 31.12.1899, 2.9 gives 01.01.1900, and -0.5 becomes -1, which gives 29.12.1899.
    const sys_days day = sys_days(year{1899} / December / 30) +
                         std::chrono::days(static_cast<long>(std::floor(days)));
    const year_month_day ymd(day);
    // Sixteen bytes hold "dd.mm.yyyy" and its terminator with room to spare; snprintf would cut a
    // longer text rather than overrun.
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    return text;
}

DocumentStamp DocumentStampOf(const TExDok& dok) {
    switch (dok.DokKlasa) {
        case ZZ_KLASA_L:
            return {RecordText(dok.Dza.Dokument), dok.Dza.Data};
        case ZZ_KLASA_N:
            return {RecordText(dok.Ofe.Dokument), dok.Ofe.Data};
        // Every class other than L and N reads the Oew header.
        default:
            return {RecordText(dok.Oew.Dokument), dok.Oew.Data};
    }
}

std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& pattern,
                                 const std::string& value) {
    if (pattern.empty())
        return text;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (MatchesAt(text, at, pattern)) {
            out += value;
            // The scan resumes after the match, so neither the matched text nor the inserted value
            // is searched again. For example, "aaa" with pattern "aa" and value "X" gives "Xa".
            at += pattern.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

std::string ReplacePlaceholders(const std::string& text, const TGenerateInfo& info) {
    const TJobInfo& job = info.JobInfo;
    const DocumentStamp stamp = DocumentStampOf(info.ExDok);
    const std::pair<const char*, std::string> table[] = {
        {"<FRMLOGO>", RecordText(job.FrmLogo)},     {"<FRMNAZWA>", RecordText(job.FrmNazwa)},
        {"<FRMADRES>", RecordText(job.FrmAdres)},   {"<FRMIDENT>", RecordText(job.FrmIdent)},
        {"<FRMMIEJSC>", RecordText(job.FrmMiejsc)}, {"<FRMKOD>", RecordText(job.FrmKod)},
        {"<FRMULICA>", RecordText(job.FrmUlica)},   {"<KONLOGO>", RecordText(job.KonLogo)},
        {"<KONNAZWA>", RecordText(job.KonNazwa)},   {"<DOKSYMBOL>", stamp.symbol},
        {"<DOKDATA>", FormatMailDate(stamp.date)},
    };
    std::string result = text;
    for (const auto& [placeholder, value] : table)
        result = ReplaceAllIgnoreCase(result, placeholder, value);
    return result;
}

}  // namespace zz
