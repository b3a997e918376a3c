/*
 * Fills a TJobInfo with the delivery settings of a job's module and with the firm's data. Two
 * tables map each field to its byte offset in TJobInfo, its kind, text capacity, source column and
 * trimming. Module fields come from one row that joins the module, the job and the contractor.
 * Firm fields come from the FRM parameters of MAT_CFG. LoadJobInfo runs both queries on a shared
 * adapter or on one of its own, and reports failure by logging and returning false instead of
 * throwing.
 */
#include "documents/JobInfo.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "db/DbAdapter.h"
#include "documents/FieldKinds.h"
#include "documents/LoaderAdapter.h"

namespace zz {

namespace {

using K = JobInfoKind;

// Each entry gives the field name, its offset in TJobInfo, its kind, its text capacity, its source
// column and whether the text is trimmed. EmailMsg, FtpUser and FtpPass keep their surrounding
// blanks.
const JobInfoField kModule[] = {
    {"Email", offsetof(TJobInfo, Email), K::ShortString, 255, "EMAIL", true},
    {"EmailSubject", offsetof(TJobInfo, EmailSubject), K::ShortString, 128, "EMAIL_SUBJECT", true},
    {"EmailMsg", offsetof(TJobInfo, EmailMsg), K::ShortString, 255, "EMAIL_MSG", false},
    {"KonLogo", offsetof(TJobInfo, KonLogo), K::ShortString, 10, "LOGO", true},
    {"KonNazwa", offsetof(TJobInfo, KonNazwa), K::ShortString, 50, "NAZWA", true},
    {"FtpHost", offsetof(TJobInfo, FtpHost), K::ShortString, 128, "FTP_HOST", true},
    {"FtpPort", offsetof(TJobInfo, FtpPort), K::Int32, 0, "FTP_PORT", false},
    {"FtpUser", offsetof(TJobInfo, FtpUser), K::ShortString, 32, "FTP_USER", false},
    {"FtpPass", offsetof(TJobInfo, FtpPass), K::ShortString, 32, "FTP_PASS", false},
    {"ModId", offsetof(TJobInfo, ModId), K::Int32, 0, "MODID", false},
    {"SmtpDedicated", offsetof(TJobInfo, SmtpDedicated), K::Flag, 0, "SMTP_DEDICATED", false},
    {"SmtpHost", offsetof(TJobInfo, SmtpHost), K::ShortString, 255, "SMTP_HOST", true},
    {"SmtpPort", offsetof(TJobInfo, SmtpPort), K::Int32, 0, "SMTP_PORT", false},
    {"SmtpEmail", offsetof(TJobInfo, SmtpEmail), K::ShortString, 255, "SMTP_EMAIL", true},
    {"SmtpUser", offsetof(TJobInfo, SmtpUser), K::ShortString, 255, "SMTP_USER", true},
    {"SmtpPass", offsetof(TJobInfo, SmtpPass), K::ShortString, 255, "SMTP_PASS", true},
};

// These are matched against the FRM parameters of MAT_CFG. FrmKonto reads FRMKONTO1.
const JobInfoField kFirm[] = {
    {"FrmLogo", offsetof(TJobInfo, FrmLogo), K::ShortString, 128, "FRMLOGO", true},
    {"FrmNazwa", offsetof(TJobInfo, FrmNazwa), K::ShortString, 128, "FRMNAZWA", true},
    {"FrmAdres", offsetof(TJobInfo, FrmAdres), K::ShortString, 128, "FRMADRES", true},
    {"FrmIdent", offsetof(TJobInfo, FrmIdent), K::ShortString, 128, "FRMIDENT", true},
    {"FrmMiejsc", offsetof(TJobInfo, FrmMiejsc), K::ShortString, 128, "FRMMIEJSC", true},
    {"FrmKod", offsetof(TJobInfo, FrmKod), K::ShortString, 128, "FRMKOD", true},
    {"FrmUlica", offsetof(TJobInfo, FrmUlica), K::ShortString, 128, "FRMULICA", true},
    {"FrmKonto", offsetof(TJobInfo, FrmKonto), K::ShortString, 128, "FRMKONTO1", true},
};

// A module of the job's contractor matches when its document mask contains the first two
// characters of the job's document symbol. LoadJobInfo needs exactly one match.
const char* const kModuleSql =
    "select mod.modid, mod.email_subject, mod.email_msg, odb.logo,\r\n"
    "       odb.nazwa, mod.email,\r\n"
    "       mod.ftp_host, mod.ftp_port, mod.ftp_user, mod.ftp_pass,\r\n"
    "       mod.smtp_dedicated, mod.smtp_host, mod.smtp_port, mod.smtp_email, mod.smtp_user, "
    "mod.smtp_pass\r\n"
    "from vex_mod mod\r\n"
    "join vex_job job on job.kon=mod.kon and mod.dokmask containing substring(job.dokument "
    "from 1 for 2)\r\n"
    "join mat_odb odb on mod.kon=odb.id\r\n"
    "where job.jobid=:jobid";

unsigned char* At(TJobInfo& info, const JobInfoField& field) {
    return reinterpret_cast<unsigned char*>(&info) + field.offset;
}

void StoreText(TJobInfo& info, const JobInfoField& field, const std::string& utf8) {
    // SetText writes capacity + 1 bytes at the offset, so each text field of TJobInfo must hold a
    // length byte plus capacity characters. Trimming happens before the conversion to
    // Windows-1250.
    SetText(At(info, field), field.capacity, ToCp1250(field.trimmed ? Trim(utf8) : utf8));
}

void FillFromModule(TJobInfo& info, const JobInfoField& field, const TQuery& query) {
    switch (field.kind) {
        case K::ShortString:
            StoreText(info, field, query.AsString(field.source));
            break;
        case K::Int32: {
            // AsInteger's result is narrowed to 32 bits and copied byte-wise to the field's
            // offset.
            const auto value = static_cast<std::int32_t>(query.AsInteger(field.source));
            std::memcpy(At(info, field), &value, sizeof value);
            break;
        }
        case K::Flag: {
            // "T" (or any value beginning with T, t, Y or y) is true.
            const std::string text = query.AsString(field.source);
            const bool on = !text.empty() && std::string("TtYy").find(text[0]) != std::string::npos;
            *At(info, field) = on ? 1 : 0;
            break;
        }
    }
}

// WARTOSC, or OPIS when WARTOSC is blank, of the first parameter row whose
// name begins with the wanted one (any letter case); empty without a row.
std::string FirmValue(TQuery& query, const char* parameter) {
    if (!query.Locate("PARAMETR", parameter)) {
        return {};
    }
    std::string value = Trim(query.AsString("WARTOSC"));
    return value.empty() ? Trim(query.AsString("OPIS")) : value;
}

}  // namespace

const std::span<const JobInfoField> kJobInfoModuleFields(kModule);
const std::span<const JobInfoField> kJobInfoFirmFields(kFirm);

namespace {

// Over the unit of work of shared, or over an adapter of its own when null.
bool LoadJobInfo(TDbAdapter* shared, TJobInfo& info, std::int32_t jobId) {
    const std::string job = std::to_string(jobId);
    AddLog("Ładowanie dodatkowych danych dla JobID=[" + job + "]", 'L');
    // own stays empty when shared is given. Otherwise LoaderAdapter opens an adapter into it, and
    // the query belongs to that adapter.
    std::unique_ptr<TDbAdapter> own;
    bool loaded = false;
    try {
        TQuery& query = LoaderAdapter(shared, own,
                                      "Przerywam odczytywanie dodatkowych danych dla zadania z "
                                      "powodu problemu z połączeniem do bazy danych")
                            .Query;
        query.SetSql(kModuleSql);
        query.ParamInt("jobid", jobId);
        query.Open();
        query.FetchAll();
        // Zero rows means no module fits the job, and more than one leaves the settings in doubt,
        // so both cases fail.
        if (query.RecordCount() == 0) {
            throw Error("Błąd łączenia vex_mod<->vex_job, RecordCount=0");
        }
        if (query.RecordCount() > 1) {
            throw Error("Błąd łączenia vex_mod<->vex_job, RecordCount>1");
        }
        query.First();
        // Module fields are written before the firm query runs, so a later failure returns false
        // with info partly filled.
        FillJobInfoModule(info, query);
        query.Close();

        // All FRM parameters are read in one query. Each firm field is then located within this
        // single result.
        query.SetSql("select * from mat_cfg where parametr like \"FRM%\"");
        query.Open();
        query.FetchAll();
        for (const JobInfoField& field : kFirm) {
            StoreText(info, field, FirmValue(query, field.source));
        }
        query.Close();

        LogOk("Poprawnie załadowano dodatkowe danych dla JobID=[" + job + "]");
        loaded = true;
    } catch (const std::exception& e) {
        // Every failure, from the connection to a missing module, ends here: it is logged under
        // "TJobInfo" and the caller sees only false.
        LogError("TJobInfo",
                 "Błąd ładowania dodatkowych danych dla JobID=[" + job + "], " + e.what());
    }
    // Releases an adapter opened here; a shared one is left alone.
    own.reset();
    return loaded;
}

}  // namespace

void FillJobInfoModule(TJobInfo& info, const TQuery& query) {
    for (const JobInfoField& field : kModule) {
        FillFromModule(info, field, query);
    }
}

bool LoadJobInfo(TJobInfo& info, std::int32_t jobId) {
    // Without a shared adapter, the load works over one of its own.
    return LoadJobInfo(nullptr, info, jobId);
}

bool LoadJobInfo(TDbAdapter& db, TJobInfo& info, std::int32_t jobId) {
    return LoadJobInfo(&db, info, jobId);
}

}  // namespace zz
