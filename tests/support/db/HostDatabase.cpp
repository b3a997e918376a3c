/*
 * Provides throwaway Firebird databases for tests, each a new file on the local server, created in
 * dialect 1 and reached through one fixture connection. The constructor picks a unique path, reads
 * the SYSDBA password, creates the file and can load the sample script. Exec, ExecScript and the
 * Scalar helpers each attach through Connection() and commit afterwards, so later reads see
 * committed work. The destructor drops the database or removes its file. Free functions split the
 * sample script on plain ';' and shut down this process's sockets to the server.
 */
#include "tests/support/db/HostDatabase.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/Encoding.h"
#include "base/Error.h"
#include "config/Config.h"
#include "db/DbValueConvert.h"
#include "db/FbConnection.h"
#include "db/FbStatus.h"
#include "db/Query.h"

namespace zz::test {

using namespace Firebird;

namespace {

// Shared by every test process; NewPath keeps the file names apart.
constexpr const char* kFolder = "/tmp/zz-fb";
constexpr const char* kHost = "127.0.0.1";
constexpr const char* kUser = "SYSDBA";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A process-wide counter plus the pid give unique names: prefix "schema-runner" in process 1234
// gives kFolder + "/schema-runner-1234-1.fdb" first, then "-2".
std::string NewPath(const std::string& prefix) {
    static std::atomic<int> counter{0};
    std::filesystem::create_directories(kFolder);
    // The server runs as its own user and must create files here.
    chmod(kFolder, 01777);
    return std::string(kFolder) + "/" + prefix + "-" + std::to_string(getpid()) + "-" +
           std::to_string(++counter) + ".fdb";
}

// Creates the file with a page size of 8192 and forced writes off, then detaches at once; the
// fixture attaches later through FbConnection. A failed create throws at Check before any
// attachment exists.
void CreateDatabase(const std::string& name, const std::string& password) {
    FbStatus status;
    IUtil* util = FbConnection::Util();
    IXpbBuilder* dpb = util->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0);
    status.Check();
    // Disposes the builder on every exit, including when Check throws.
    struct Dispose {
        IXpbBuilder* p;
        ~Dispose() { p->dispose(); }
    } dispose{dpb};
    dpb->insertString(status.get(), isc_dpb_user_name, kUser);
    dpb->insertString(status.get(), isc_dpb_password, password.c_str());
    dpb->insertInt(status.get(), isc_dpb_sql_dialect, 1);
    dpb->insertInt(status.get(), isc_dpb_page_size, 8192);
    dpb->insertInt(status.get(), isc_dpb_force_write, 0);  // test data need no fsync
    status.Check();
    FbRef<IProvider> provider(FbConnection::Master()->getDispatcher());
    IAttachment* attachment =
        provider->createDatabase(status.get(), name.c_str(), dpb->getBufferLength(status.get()),
                                 dpb->getBuffer(status.get()));
    status.Check();
    // A successful detach releases the interface, so release is called only when detach fails.
    attachment->detach(status.get());
    if (status.Failed()) {
        attachment->release();
    }
}

}  // namespace

std::vector<std::string> SplitSqlScript(const std::string& script) {
    std::vector<std::string> statements;
    std::string current;
    std::size_t i = 0;
    auto flush = [&] {
        const std::string text = Trim(current);
        if (!text.empty()) {
            statements.push_back(text);
        }
        current.clear();
    };
    while (i < script.size()) {
        const char c = script[i];
        if (c == '\'' || c == '"') {
            const std::size_t start = i++;
            while (i < script.size()) {
                if (script[i] == c) {
                    // A doubled quote, as in 'it''s', stays inside the text: both characters are
                    // skipped together.
                    if (i + 1 < script.size() && script[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            current.append(script, start, i - start);
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            const std::size_t end = script.find("*/", i + 2);
            i = end == std::string::npos ? script.size() : end + 2;
            current += ' ';
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            const std::size_t end = script.find('\n', i);
            // Stops at the newline, which is then copied as an ordinary character.
            i = end == std::string::npos ? script.size() : end;
        } else if (c == ';') {
            flush();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    // A last statement without ';' is still returned.
    flush();
    return statements;
}

// A non-empty environment value wins. Otherwise the first ISC_PASSWORD= line of the server's
// password file is used, with one pair of matching quotes stripped, so ISC_PASSWORD="abc" gives
// abc. 13 is the length of "ISC_PASSWORD=". Throws Error when neither source gives a value.
std::string HostDatabase::SysdbaPassword() {
    if (const char* env = std::getenv("ZZ_FB_PASSWORD"); env && *env) {
        return env;
    }
    std::istringstream lines(ReadFile("/etc/firebird/3.0/SYSDBA.password"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("ISC_PASSWORD=", 0) == 0) {
            std::string value = Trim(line.substr(13));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    throw Error("Brak hasła SYSDBA: ustaw ZZ_FB_PASSWORD");
}

std::string HostDatabase::SampleScript() {
    return ReadFile(ZZ_HOSTDB_SCRIPT);
}

// The file is created before connection_ is built, and the sample script runs through connection_,
// committing each statement.
HostDatabase::HostDatabase(const std::string& prefix, bool withSampleData)
    : path_(NewPath(prefix)) {
    const std::string password = SysdbaPassword();
    CreateDatabase(ConnectionName(), password);
    connection_ = std::make_unique<FbConnection>(ConnectionName(), kUser, password);
    if (withSampleData) {
        ExecScript(SampleScript());
    }
}

// Errors are swallowed here because this is a destructor. Dropping through the fixture's
// attachment comes first; failing that, the file is simply deleted.
HostDatabase::~HostDatabase() {
    try {
        connection_->Attach();
        connection_->DropDatabase();
        return;
    } catch (...) {
    }
    // Another attachment keeps the file open: detach and remove the file.
    try {
        connection_->Detach();
    } catch (...) {
    }
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

std::string HostDatabase::ConnectionName() const {
    return std::string(kHost) + ":" + path_;
}

// Keeps every other setting and changes only host, path, user and password, so code that reads
// AppConfig connects to this database.
void HostDatabase::PointConfigHere() const {
    ConfigValues values = AppConfig().Values();
    values.databaseip = kHost;
    values.databaseloc = path_;
    values.login = kUser;
    values.pass = SysdbaPassword();
    AppConfig().SetValues(values);
}

// Every helper comes through here, so the fixture attaches again after CloseConnection.
FbConnection& HostDatabase::Connection() {
    connection_->Attach();
    return *connection_;
}

void HostDatabase::CloseConnection() {
    connection_->Detach();
}

// The rollback on failure keeps the fixture's next call from starting inside a failed transaction.
void HostDatabase::Exec(const std::string& sql) {
    FbConnection& connection = Connection();
    try {
        connection.ExecuteImmediate(sql);
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

// Statements run in order and are committed one by one. A failure rolls back only the current
// statement, leaves the earlier ones in place and throws the server's message together with the
// statement converted from CP1250.
void HostDatabase::ExecScript(const std::string& cp1250Script) {
    FbConnection& connection = Connection();
    for (const std::string& statement : SplitSqlScript(cp1250Script)) {
        try {
            connection.ExecuteCp1250(statement);
            connection.Commit();  // later statements see the new tables
        } catch (const std::exception& e) {
            connection.Rollback();
            throw Error(std::string(e.what()) + "\n" + FromCp1250(statement));
        }
    }
}

// Returns the first column of the first row as text. The query is closed by its scope before the
// commit.
std::string HostDatabase::Scalar(const std::string& sql) {
    FbConnection& connection = Connection();
    std::string value;
    {
        TQuery query(connection);
        query.SetSql(sql);
        query.Open();
        value = ValueText(query.Value(0));
    }
    connection.Commit();  // the next read sees what others committed since
    return value;
}

std::string HostDatabase::ScalarBytes(const std::string& sql) {
    return ToCp1250(Scalar(sql));
}

// An empty text gives 0; std::stoll throws on text that is not a number.
std::int64_t HostDatabase::ScalarInt(const std::string& sql) {
    const std::string text = Trim(Scalar(sql));
    return text.empty() ? 0 : std::stoll(text);
}

// Shuts down, both ways, every socket of this process whose remote port is the server's, and
// returns how many it cut. The descriptors stay open but can no longer carry data.
int CutDatabaseConnections() {
    // Socket inodes of connections whose remote port is 3050 (0x0BEA).
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            // local and remote are hex "address:port" pairs; the inode is the tenth field.
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            // Only the remote port is compared, so connections to any host on that port match.
            if (remote.size() > 5 && remote.substr(remote.size() - 5) == ":0BEA") {
                inodes.insert(inode);
            }
        }
    }
    int cut = 0;
    // Looks only at this process's own descriptors.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (error || target.rfind("socket:[", 0) != 0) {
            continue;
        }
        // "socket:[12345]" gives "12345": skips the 8-character prefix and drops the closing
        // bracket.
        const std::string inode = target.substr(8, target.size() - 9);
        if (inodes.count(inode) > 0 &&
            ::shutdown(std::stoi(entry.path().filename().string()), SHUT_RDWR) == 0) {
            ++cut;
        }
    }
    return cut;
}

}  // namespace zz::test
