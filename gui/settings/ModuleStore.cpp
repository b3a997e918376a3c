/*
 * Runs the module list's SQL on VEX_MOD through one attachment and one reusable query held in
 * Impl. The constructor attaches. List and Refresh open the joined select and read each record
 * with ReadRow. Insert, Update and Delete set their statement, bind parameters and commit
 * retaining through Change. The two column tables drive both ReadRow and BindRow, so a column
 * added to the statements must also be added there. Because every statement reuses the same query,
 * each call sets its SQL first.
 */
#include "gui/settings/ModuleStore.h"

#include "db/FbConnection.h"
#include "db/Query.h"

namespace zz {
namespace {

// Left joins keep modules whose contractor is missing. The CASE takes the customer name for
// 'kmOdb' and the supplier name for any other KONMODE.
const char* const kListSql =
    "select mod.*,\r\n"
    "       case\r\n"
    "        when mod.konmode='kmOdb' then odb.nazwa\r\n"
    "        else dos.nazwa\r\n"
    "       end as nazwa\r\n"
    "from vex_mod mod\r\n"
    "left join mat_odb odb on mod.kon=odb.id\r\n"
    "left join mat_dos dos on mod.kon=dos.id";

// This is appended to the list select, so a refreshed row has exactly the list's columns and
// contractor name.
const char* const kRefreshWhere = "\r\nwhere mod.modid=:modid";

const char* const kInsertSql =
    "insert into vex_mod(MODID, KON, DOKMASK, PLUGNAME, SENDFORM, EMAIL, FTP_HOST, FTP_PORT, "
    "FTP_USER, FTP_PASS, EMAIL_SUBJECT, EMAIL_MSG, ZIP, SMTP_DEDICATED, SMTP_HOST, SMTP_PORT, "
    "SMTP_EMAIL, SMTP_USER, SMTP_PASS, KONMODE, SMTP_TLS, FTP_TLS)\r\n"
    "values(:MODID, :KON, :DOKMASK, :PLUGNAME, :SENDFORM, :EMAIL, :FTP_HOST, :FTP_PORT, "
    ":FTP_USER, :FTP_PASS, :EMAIL_SUBJECT, :EMAIL_MSG, :ZIP, :SMTP_DEDICATED, :SMTP_HOST, "
    ":SMTP_PORT, :SMTP_EMAIL, :SMTP_USER, :SMTP_PASS, :KONMODE, :SMTP_TLS, :FTP_TLS)";

const char* const kUpdateSql =
    "update vex_mod\r\n"
    "set KON=:KON, DOKMASK=:DOKMASK, PLUGNAME=:PLUGNAME, SENDFORM=:SENDFORM, EMAIL=:EMAIL, "
    "FTP_HOST=:FTP_HOST, FTP_PORT=:FTP_PORT, FTP_USER=:FTP_USER, FTP_PASS=:FTP_PASS, "
    "EMAIL_SUBJECT=:EMAIL_SUBJECT, EMAIL_MSG=:EMAIL_MSG, ZIP=:ZIP, "
    "SMTP_DEDICATED=:SMTP_DEDICATED, SMTP_HOST=:SMTP_HOST, SMTP_PORT=:SMTP_PORT, "
    "SMTP_EMAIL=:SMTP_EMAIL, SMTP_USER=:SMTP_USER, SMTP_PASS=:SMTP_PASS, KONMODE=:KONMODE, "
    "SMTP_TLS=:SMTP_TLS, FTP_TLS=:FTP_TLS\r\n"
    "where modid=:modid";

const char* const kDeleteSql = "delete from vex_mod where modid=:modid";

// The columns of a module row, shared by reading and by binding.
struct TextColumn {
    const char* name;
    // Member pointers let one loop read or bind every field by its column name.
    std::string TModuleRow::*field;
};
struct IntColumn {
    const char* name;
    int TModuleRow::*field;
};

const TextColumn kTextColumns[] = {
    {"DOKMASK", &TModuleRow::DOKMASK},
    {"PLUGNAME", &TModuleRow::PLUGNAME},
    {"SENDFORM", &TModuleRow::SENDFORM},
    {"EMAIL", &TModuleRow::EMAIL},
    {"FTP_HOST", &TModuleRow::FTP_HOST},
    {"FTP_USER", &TModuleRow::FTP_USER},
    {"FTP_PASS", &TModuleRow::FTP_PASS},
    {"EMAIL_SUBJECT", &TModuleRow::EMAIL_SUBJECT},
    {"EMAIL_MSG", &TModuleRow::EMAIL_MSG},
    {"ZIP", &TModuleRow::ZIP},
    {"SMTP_DEDICATED", &TModuleRow::SMTP_DEDICATED},
    {"SMTP_HOST", &TModuleRow::SMTP_HOST},
    {"SMTP_EMAIL", &TModuleRow::SMTP_EMAIL},
    {"SMTP_USER", &TModuleRow::SMTP_USER},
    {"SMTP_PASS", &TModuleRow::SMTP_PASS},
    {"KONMODE", &TModuleRow::KONMODE},
    {"SMTP_TLS", &TModuleRow::SMTP_TLS},
    {"FTP_TLS", &TModuleRow::FTP_TLS},
};
const IntColumn kIntColumns[] = {
    {"MODID", &TModuleRow::MODID},
    {"KON", &TModuleRow::KON},
    {"FTP_PORT", &TModuleRow::FTP_PORT},
    {"SMTP_PORT", &TModuleRow::SMTP_PORT},
};

TModuleRow ReadRow(const TQuery& query) {
    TModuleRow row;
    for (const auto& c : kTextColumns)
        row.*c.field = query.AsString(c.name);
    // AsInteger's result is narrowed to int to fit the row's fields.
    for (const auto& c : kIntColumns)
        row.*c.field = static_cast<int>(query.AsInteger(c.name));
    // NAZWA is read but never bound, because only the select produces it.
    row.NAZWA = query.AsString("NAZWA");
    return row;
}

}  // namespace

struct ModuleStore::Impl {
    Impl(const std::string& name, const std::string& user, const std::string& password)
        : connection(name, user, password), query(connection) {}

    // Parameter names are matched without regard to case, so MODID also
    // serves the update's ":modid".
    void BindRow(const TModuleRow& row) {
        for (const auto& c : kTextColumns)
            query.ParamText(c.name, row.*c.field);
        for (const auto& c : kIntColumns)
            query.ParamInt(c.name, row.*c.field);
    }

    void Change() {
        query.Execute();
        // Committing retaining makes each change permanent at once while the list's transaction
        // context stays open for the next statement.
        connection.CommitRetaining();
    }

    FbConnection connection;
    TQuery query;
};

ModuleStore::ModuleStore(const std::string& databaseName, const std::string& user,
                         const std::string& password)
    : impl_(std::make_unique<Impl>(databaseName, user, password)) {
    // The attachment is made after Impl is fully built. If Attach throws, impl_ is freed and
    // ModuleStore's destructor does not run.
    impl_->connection.Attach();
}

ModuleStore::~ModuleStore() {
    try {
        impl_->query.Close();
        impl_->connection.Detach();
    } catch (...) {
        // Closing the list must not fail the dialog; the server ends the attachment.
    }
}

std::vector<TModuleRow> ModuleStore::List() {
    TQuery& q = impl_->query;
    q.SetSql(kListSql);
    q.Open();
    std::vector<TModuleRow> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back(ReadRow(q));
    // The query is closed before returning so the next call can replace its SQL.
    q.Close();
    return rows;
}

std::optional<TModuleRow> ModuleStore::Refresh(int modid) {
    TQuery& q = impl_->query;
    q.SetSql(std::string(kListSql) + kRefreshWhere);
    q.ParamInt("modid", modid);
    q.Open();
    std::optional<TModuleRow> row;
    // No record gives an empty optional, and the page then reloads the whole list.
    if (!q.Eof())
        row = ReadRow(q);
    q.Close();
    return row;
}

void ModuleStore::Insert(const TModuleRow& row) {
    impl_->query.SetSql(kInsertSql);
    impl_->BindRow(row);
    impl_->Change();
}

void ModuleStore::Update(const TModuleRow& row) {
    impl_->query.SetSql(kUpdateSql);
    impl_->BindRow(row);
    impl_->Change();
}

void ModuleStore::Delete(int modid) {
    impl_->query.SetSql(kDeleteSql);
    // Only the id is bound, under the lower-case name the statement uses.
    impl_->query.ParamInt("modid", modid);
    impl_->Change();
}

}  // namespace zz
