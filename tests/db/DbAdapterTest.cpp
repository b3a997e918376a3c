// TDbAdapter against the real server: log lines, probe, failures of the
// attachment, transaction behaviour, dropped connections and leaks.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "base/Error.h"
#include "config/CfgValues.h"
#include "config/Config.h"
#include "db/AttachmentPool.h"
#include "db/DbAdapter.h"
#include "db/TcpProbe.h"
#include "tests/db/DbTestBase.h"
#include "tests/support/common/ExpectError.h"

namespace zz::test {
namespace {

using Line = LogCapture::Line;
using Clock = std::chrono::steady_clock;

// Prefix that every failed connect's error line begins with; each failure case below appends its
// own reason to it.
const std::string kConnectError = "TDbAdapter Błąd podczas łączenia z bazą danych: ";

// Reads the whole current value set, lets the callback change it, and writes the whole set back. A
// change is therefore still in force in later code unless something points the settings at the
// test database again, as the fixture's SetUp does before every test.
void SetConfig(void (*change)(ConfigValues&)) {
    ConfigValues values = AppConfig().Values();
    change(values);
    AppConfig().SetValues(values);
}

// Counts the entries of /proc/self/fd. The count also includes "." and ".." and the descriptor
// that opendir itself holds. Those extras are the same on every call, so only differences between
// two calls mean anything. If the directory cannot be opened, the result is 0.
std::size_t OpenFileDescriptors() {
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

// No members of its own: the host database, the settings and the caught log all come from
// DbTestBase.
class DbAdapterTest : public DbTestBase {};

TEST_F(DbAdapterTest, NormalModeLogsEachStepAndSilentModeNothing) {
    {
        TDbAdapter adapter{ConfiguredDatabase()};
        EXPECT_FALSE(adapter.IsConnected());
        EXPECT_TRUE(log_.Lines().empty()) << "construction logs nothing";
        // A connect in normal mode adds exactly two lines, 'L' and then 'S'. Construction before
        // it added none, which is why the list checked below has only those two.
        ASSERT_TRUE(adapter.Connect());
        EXPECT_TRUE(adapter.IsConnected());
        // Disconnect adds no line of its own, so the list below still holds just the connect's two
        // lines.
        adapter.Disconnect();
        EXPECT_FALSE(adapter.IsConnected());
        // The attachment is kept for the next unit of work: it is not closed.
        EXPECT_EQ(log_.Lines(), (std::vector<Line>{
                                    {'L', "Łączenie z bazą danych"},
                                    {'S', "Poprawnie połączono z bazą danych"},
                                }));
        // Clearing here means the check after the block sees only what the adapter's destruction
        // logs.
        log_.Clear();
    }
    // Destroying a closed adapter ends no attachment and says nothing.
    EXPECT_TRUE(log_.Lines().empty());
    {
        TDbAdapter adapter{ConfiguredDatabase()};
        // Silent quiets the connect's progress lines. The failure test below shows that the error
        // line of a failed connect is still written.
        adapter.Silent = true;
        ASSERT_TRUE(adapter.Connect());
        adapter.Query.SetSql("select count(*) as c from mat_odb");
        adapter.Query.Open();
        // The sample table mat_odb holds two customers.
        EXPECT_EQ(adapter.Query.AsInteger("C"), 2);
        adapter.Disconnect();
    }
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(DbAdapterTest, ConnectOnAnOpenAdapterProbesAgainAndKeepsItsAttachment) {
    TDbAdapter adapter{ConfiguredDatabase()};
    adapter.Silent = true;
    ASSERT_TRUE(adapter.Connect());
    adapter.Query.SetSql("select current_connection as id from rdb$database");
    adapter.Query.Open();
    const auto first = adapter.Query.AsInteger("id");
    // The count is taken just before the second connect, so the difference of one belongs to that
    // call alone.
    const auto probes = TcpProbeCount();
    ASSERT_TRUE(adapter.Connect());
    EXPECT_EQ(TcpProbeCount(), probes + 1);
    // The statement text is still set, so Open runs it again. The same current_connection proves
    // that the attachment was not replaced.
    adapter.Query.Open();
    EXPECT_EQ(adapter.Query.AsInteger("id"), first);
}

// One failure to provoke: the settings change that causes it, the error text to expect, and
// whether a TCP probe should run first.
struct ConnectFailure {
    const char* name;
    void (*change)(ConfigValues&);
    std::string expected;  // the whole message, or its beginning when prefixOnly
    bool prefixOnly;
    // Only the "ERR" address fails before any probe; every other case reaches the probe.
    bool probes;
};

TEST_F(DbAdapterTest, FailedConnectLogsOneErrorLineWithTheReason) {
    const ConnectFailure cases[] = {
        {"missing address", [](ConfigValues& v) { v.databaseip = "ERR"; },
         kConnectError + "Brak adresu IP bazy danych", false, false},
        {"port closed", [](ConfigValues& v) { v.databaseip = "127.0.0.2"; },
         kConnectError + "Nie można połączyć się z hostem=[127.0.0.2:3050]", false, true},
        {"empty address", [](ConfigValues& v) { v.databaseip = ""; },
         kConnectError + "Nie można połączyć się z hostem=[:3050]", false, true},
        {"unknown host name", [](ConfigValues& v) { v.databaseip = "no-such-host.invalid"; },
         kConnectError + "Nie można połączyć się z hostem=[no-such-host.invalid:3050]", false,
         true},
        {"wrong password", [](ConfigValues& v) { v.pass = "wrong-password"; },
         kConnectError + "Your user name and password are not defined", true, true},
        {"missing database file",
         [](ConfigValues& v) { v.databaseloc = "/tmp/zz-fb/no-such-database.fdb"; },
         kConnectError + "I/O error", true, true},
    };
    for (const ConnectFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's change stays in the settings, so they are pointed back at the test
        // database before this case applies its own.
        Db().PointConfigHere();
        SetConfig(c.change);
        log_.Clear();
        // Each case runs loud and silent. Both modes must log exactly one 'R' line; loud mode adds
        // the 'L' line in front of it.
        for (bool silent : {false, true}) {
            TDbAdapter adapter{ConfiguredDatabase()};
            adapter.Silent = silent;
            log_.Clear();
            const auto probes = TcpProbeCount();
            const auto start = Clock::now();
            EXPECT_FALSE(adapter.Connect());
            // Every failure, including an unresolvable host name and a closed port, must come back
            // in under 1.5 s.
            EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
            EXPECT_FALSE(adapter.IsConnected());
            EXPECT_EQ(TcpProbeCount() - probes, c.probes ? 1u : 0u);
            auto lines = log_.Lines();
            if (!silent) {
                ASSERT_FALSE(lines.empty());
                EXPECT_EQ(lines.front(), (Line{'L', "Łączenie z bazą danych"}));
                lines.erase(lines.begin());
            }
            ASSERT_EQ(lines.size(), 1u) << "exactly one error line";
            EXPECT_EQ(lines[0].kind, 'R');
            if (c.prefixOnly) {
                // rfind(expected, 0) returns 0 only when the text starts with expected. It is used
                // where the client's own wording follows a known beginning.
                EXPECT_EQ(lines[0].text.rfind(c.expected, 0), 0u) << lines[0].text;
            } else {
                EXPECT_EQ(lines[0].text, c.expected);
            }
            // A statement after the failed connect reaches the caller as an error.
            adapter.Query.SetSql("select 1 from rdb$database");
            // A failed connect leaves the adapter without a live attachment, so running a
            // statement throws Error.
            EXPECT_THROW(adapter.Query.Open(), Error);
            log_.Clear();
            adapter.Silent = true;
        }
    }
}

// A listener on 127.0.0.3:3050 whose accept queue is full: the probe's SYN is
// dropped and only the time-out ends it.
TEST_F(DbAdapterTest, UnansweredProbeGivesUpAfterHalfASecond) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(3050);
    inet_pton(AF_INET, "127.0.0.3", &address.sin_addr);
    const int one = 1;
    // SO_REUSEADDR lets the bind succeed even when the port still has connections in TIME_WAIT
    // from an earlier run.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 0) != 0) {
        close(listener);
        // GTEST_SKIP leaves the test body here, after the socket has been closed.
        GTEST_SKIP() << "127.0.0.3:3050 is not free";
    }
    std::vector<int> fillers;
    // Four non-blocking connects that are never accepted fill the backlog of listen(…, 0), so the
    // kernel ignores the probe's SYN.
    for (int i = 0; i < 4; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // The result is ignored: a non-blocking connect normally returns at once with the
        // handshake still in progress.
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(s);
    }
    // The 100 ms pause gives those handshakes time to settle before the probe starts.
    usleep(100000);
    SetConfig([](ConfigValues& v) { v.databaseip = "127.0.0.3"; });
    TDbAdapter adapter{ConfiguredDatabase()};
    adapter.Silent = true;
    const auto start = Clock::now();
    EXPECT_FALSE(adapter.Connect());
    const auto took = Clock::now() - start;
    // The window of 450 to 1000 ms brackets a probe time-out of about half a second.
    EXPECT_GE(took, std::chrono::milliseconds(450));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    // Being silent, the adapter logs only the 'R' line, with no 'L' line before it.
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(log_.Lines()[0].text,
              kConnectError + "Nie można połączyć się z hostem=[127.0.0.3:3050]");
    for (int s : fillers) {
        close(s);
    }
    close(listener);
}

TEST_F(DbAdapterTest, TransactionIsReadCommittedRecordVersionNoWaitAndCharsetNone) {
    TDbAdapter adapter{ConfiguredDatabase()};
    adapter.Silent = true;
    ASSERT_TRUE(adapter.Connect());
    TQuery& q = adapter.Query;
    // Joins the current transaction to its attachment so that one row gives both the transaction's
    // options and the attachment's character set.
    q.SetSql(
        "select t.mon$isolation_mode as iso, t.mon$lock_timeout as lt, t.mon$read_only as ro, "
        "a.mon$character_set_id as cs "
        "from mon$transactions t join mon$attachments a on a.mon$attachment_id=t.mon$attachment_id "
        "where t.mon$transaction_id=current_transaction");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.AsInteger("iso"), 2);  // read committed, record version
    EXPECT_EQ(q.AsInteger("lt"), 0);   // no wait
    EXPECT_EQ(q.AsInteger("ro"), 0);
    EXPECT_EQ(q.AsInteger("cs"), 0);  // NONE
}

TEST_F(DbAdapterTest, DisconnectRollsBackWhatIsUncommittedAndCommitEndsTheTransaction) {
    // The starting value 'A' is written through the fixture's own connection, outside the adapter.
    Db().Exec("insert into mat_cfg(parametr, wartosc) values('TX_TEST', 'A')");
    TDbAdapter adapter{ConfiguredDatabase()};
    ASSERT_TRUE(adapter.Connect());
    TQuery& q = adapter.Query;
    q.SetSql("update mat_cfg set wartosc=:w where parametr='TX_TEST'");
    q.ParamText("w", "B");
    q.Execute();
    // Disconnect without Commit: the update to 'B' is rolled back, so the separate connection
    // below still reads 'A'.
    adapter.Disconnect();
    EXPECT_EQ(Db().Scalar("select wartosc from mat_cfg where parametr='TX_TEST'"), "A");

    ASSERT_TRUE(adapter.Connect());
    q.SetSql("select current_transaction as t from rdb$database");
    q.Open();
    const auto before = q.AsInteger("t");
    q.SetSql("update mat_cfg set wartosc=:w where parametr='TX_TEST'");
    q.ParamText("w", "C");
    q.Execute();
    log_.Clear();
    adapter.Commit();
    EXPECT_EQ(log_.Lines(), (std::vector<Line>{
                                {'L', "Zatwierdzam zmiany do bazy danych"},
                                {'S', "Zatwierdzono zmiany do bazy danych"},
                            }));
    EXPECT_EQ(Db().Scalar("select wartosc from mat_cfg where parametr='TX_TEST'"), "C");
    // The statement text is unchanged, so only the parameter is bound again before it runs once
    // more.
    q.ParamText("w", "D");
    q.Execute();
    log_.Clear();
    adapter.Rollback();
    EXPECT_EQ(log_.Lines(), (std::vector<Line>{
                                {'L', "Wycofuję niezatwierdzone zmiany z bazy danych"},
                                {'S', "Wycofano niezatwierdzone zmiany do bazy danych"},
                            }));
    q.SetSql("select wartosc from mat_cfg where parametr='TX_TEST'");
    q.Open();
    // The rollback dropped 'D'; 'C' had already been committed.
    EXPECT_EQ(q.AsString("wartosc"), "C");
    // Commit and rollback end the transaction; the next statement starts
    // another without a word from the caller.
    q.SetSql("select current_transaction as t, current_connection as a from rdb$database");
    q.Open();
    // A larger transaction id shows that a new transaction was started after the commit and
    // rollback.
    EXPECT_GT(q.AsInteger("t"), before);
    const auto attachment = q.AsInteger("a");
    // Committing before Disconnect ends the transaction, so the check below can expect zero open
    // transactions on the kept attachment.
    adapter.Commit();
    adapter.Disconnect();
    // The attachment waits in the pool for the next unit of work with no
    // transaction open on the server.
    EXPECT_EQ(Db().ScalarInt("select count(*) from mon$transactions where mon$attachment_id=" +
                             std::to_string(attachment)),
              0);
    Db().Exec("delete from mat_cfg where parametr='TX_TEST'");
}

TEST_F(DbAdapterTest, StatementErrorsAndLockConflictsReachTheCallerWithTheClientText) {
    TDbAdapter first{ConfiguredDatabase()};
    TDbAdapter second{ConfiguredDatabase()};
    first.Silent = second.Silent = true;
    // Two adapters in one test each hold an attachment of their own, so their updates can collide.
    ASSERT_TRUE(first.Connect());
    ASSERT_TRUE(second.Connect());

    first.Query.SetSql("selec wrong from nowhere");
    EXPECT_ZZ_ERROR_HAS(first.Query.Open(), "Token unknown");
    first.Query.SetSql("select * from no_such_table");
    EXPECT_ZZ_ERROR_HAS(first.Query.Open(), "NO_SUCH_TABLE");

    // The first adapter's uncommitted update holds row 2; the second adapter's update of the same
    // row then conflicts.
    first.Query.SetSql("update mat_odb set uwagi='pierwszy' where id=2");
    first.Query.Execute();
    second.Query.SetSql("update mat_odb set uwagi='drugi' where id=2");
    const auto start = Clock::now();
    try {
        second.Query.Execute();
        ADD_FAILURE() << "no lock conflict";
    } catch (const Error& e) {
        // The server's text for a no-wait conflict of two writers.
        EXPECT_NE(std::string(e.what()).find("update conflicts with concurrent update"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "no wait";
    // Both stay usable; the conflict is gone after the first one's rollback.
    first.Rollback();
    second.Query.Execute();
    second.Rollback();
    // Silent does not quiet Rollback: each of the two calls still writes its two lines.
    EXPECT_TRUE(log_.Lines().size() == 4u);  // the two rollbacks, two lines each
}

TEST_F(DbAdapterTest, DroppedConnectionFailsStatementsAndCommitWithoutLeakingOrThrowing) {
    TDbAdapter adapter{ConfiguredDatabase()};
    // Warm-up: the client opens its message file with the first error text.
    ASSERT_TRUE(adapter.Connect());
    adapter.Query.SetSql("select * from no_such_table");
    EXPECT_THROW(adapter.Query.Open(), Error);
    adapter.Disconnect();
    // The baseline is taken after the warm-up, so files the client opens once on first use are not
    // counted as leaks.
    const auto descriptors = OpenFileDescriptors();
    ASSERT_TRUE(adapter.Connect());
    adapter.Query.SetSql("select current_connection as id from rdb$database");
    adapter.Query.Open();
    const auto id = adapter.Query.AsInteger("id");
    adapter.Query.SetSql("update mat_odb set uwagi='zgubione' where id=1");
    adapter.Query.Execute();

    // Deleting the attachment's row from mon$attachments makes the server cut that attachment,
    // which stands for a dropped connection.
    Db().Exec("delete from mon$attachments where mon$attachment_id=" + std::to_string(id));

    log_.Clear();
    adapter.Commit();  // logged and swallowed
    auto lines = log_.Lines();
    // The commit writes its 'L' line first; the failure is the second line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kind, 'R');
    EXPECT_EQ(lines[1].text.rfind("TDBAdapter Błąd zatwierdzania zmian do bazy danych: ", 0), 0u)
        << lines[1].text;
    // More than 60 characters means text follows the prefix checked above.
    EXPECT_GT(lines[1].text.size(), 60u) << "the client's text follows";

    adapter.Query.SetSql("select count(*) as c from mat_odb");
    EXPECT_ZZ_ERROR_HAS(adapter.Query.Open(), "connection");

    // The client lets go of a lost attachment without a failure; either way
    // nothing escapes and the adapter is closed.
    adapter.Disconnect();
    EXPECT_FALSE(adapter.IsConnected());

    // The adapter stays usable, and the lost update never reached the database.
    ASSERT_TRUE(adapter.Connect());
    // The count statement set before the drop is still in Query, so Open runs it on the new
    // attachment.
    adapter.Query.Open();
    EXPECT_EQ(adapter.Query.AsInteger("c"), 2);
    // The update from before the drop was never committed, so row 1 keeps its old note.
    EXPECT_EQ(Db().Scalar("select trim(uwagi) from mat_odb where id=1"), "Stały klient");
    adapter.Disconnect();
    // Equal to the baseline taken after the warm-up: the drop, the failed commit and the reconnect
    // left no descriptor open.
    EXPECT_EQ(OpenFileDescriptors(), descriptors);
}

TEST_F(DbAdapterTest, ManyUnitsOfWorkKeepOneAttachmentAndLeaveNoHandleBehind) {
    {
        // Warm-up: the client library opens its own files on first use, and
        // the attachment is kept.
        TDbAdapter adapter{ConfiguredDatabase()};
        adapter.Silent = true;
        // The warm-up ignores the result and never disconnects; its only purpose is to leave one
        // attachment kept in the pool.
        adapter.Connect();
    }
    const auto attachments = Attachments();
    const auto descriptors = OpenFileDescriptors();
    for (int i = 0; i < 300; ++i) {
        TDbAdapter adapter{ConfiguredDatabase()};
        adapter.Silent = true;
        ASSERT_TRUE(adapter.Connect());
        adapter.Query.SetSql("update mat_cfg set opis=opis where parametr=:p");
        adapter.Query.ParamText("p", "FRMLOGO");
        adapter.Query.Execute();
        // DetailQuery is a second statement object on the same adapter, used here alongside Query
        // in one unit of work.
        adapter.DetailQuery.SetSql("select count(*) as c from mat_art");
        adapter.DetailQuery.Open();
        ASSERT_EQ(adapter.DetailQuery.AsInteger("c"), 4);
        adapter.Commit();
        adapter.Disconnect();
    }
    // The number of attachments is the same after 300 units, so each unit reused the kept
    // attachment instead of opening one.
    EXPECT_EQ(Attachments(), attachments);
    EXPECT_EQ(attachment_pool::IdleCount(), 1);
    EXPECT_EQ(OpenFileDescriptors(), descriptors);
}

// A kept attachment whose connection broke while it waited (server restart,
// network cut) is dropped, and the unit of work attaches anew.
TEST_F(DbAdapterTest, KeptAttachmentThatBrokeIsReplaced) {
    // Empties the pool so that exactly one kept attachment, made just below, exists before the
    // cut.
    attachment_pool::Discard("");
    {
        TDbAdapter adapter{ConfiguredDatabase()};
        ASSERT_TRUE(adapter.Connect());
    }
    ASSERT_EQ(attachment_pool::IdleCount(), 1);
    // The fixture's own connection is closed before the cut, and at least one connection must be
    // reported cut.
    Db().CloseConnection();
    ASSERT_GE(CutDatabaseConnections(), 1);
    log_.Clear();

    TDbAdapter adapter{ConfiguredDatabase()};
    ASSERT_TRUE(adapter.Connect());
    adapter.Query.SetSql("select count(*) as c from mat_odb");
    adapter.Query.Open();
    EXPECT_EQ(adapter.Query.AsInteger("c"), 2);
    // The log shows only an ordinary connect: replacing the broken attachment adds no error line.
    EXPECT_EQ(log_.Lines(), (std::vector<Line>{{'L', "Łączenie z bazą danych"},
                                               {'S', "Poprawnie połączono z bazą danych"}}));
}

}  // namespace
}  // namespace zz::test
