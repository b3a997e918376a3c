/*
 * Finds a job's routing module in VEX_MOD and turns its row into a JobModule. SelectJobModule
 * matches the contractor, and the document's first two characters against the mask. It demands
 * exactly one row. It then maps sendform and zip to a send kind through SendKindOf, and the two
 * TLS columns to the module's TLS levels.
 */
#include "engine/JobModule.h"

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/LogContext.h"
#include "db/Query.h"

namespace zz {

SendKind SendKindOf(const std::string& sendForm, const std::string& zip) {
    const bool packed = zip == "T";
    if (sendForm == "sfFtp") {
        return packed ? skFtpZip : skFtp;
    }
    if (sendForm == "sfEMail") {
        return packed ? skEMailZip : skEMail;
    }
    // Any send form other than the two known ones falls back to plain e-mail, whatever zip holds.
    // Packing counts only when zip is exactly "T".
    return skEMail;
}

JobModule SelectJobModule(TQuery& query, std::int64_t kon, const std::string& dokument, int jobId) {
    const std::string id = JobIdText(jobId);
    query.SetSql(
        "select modid, plugname, sendform, zip, smtp_tls, ftp_tls\r\nfrom vex_mod\r\n"
        "where kon=:kon and dokmask containing substring(:dok from 1 for 2)");
    query.ParamInt("kon", kon);
    query.ParamText("dok", dokument);
    query.Open();
    query.FetchAll();
    if (query.RecordCount() == 0) {
        throw Error("Nie znaleziono wtyczki, " + id);
    }
    if (query.RecordCount() > 1) {
        throw Error("Do tego zadania pasuje więcj niż jedna wtyczka, " + id);
    }
    JobModule module;
    module.modId = static_cast<int>(query.AsInteger("modid"));
    module.plugName = Trim(query.AsString("plugname"));
    module.sendKind = SendKindOf(query.AsString("sendform"), query.AsString("zip"));
    module.tls =
        ModuleTls::FromColumns(Trim(query.AsString("smtp_tls")), Trim(query.AsString("ftp_tls")));
    query.Close();
    return module;
}

}  // namespace zz
