// The proof of delivery: each delivery's record holds what the partner's
// server answered, and the copy kept is the very bytes the server received.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "engine/records/AttemptLog.h"
#include "engine/records/DeliveryArchive.h"
#include "engine/records/Sha256.h"
#include "tests/engine/JobEngineFixture.h"
#include "tests/support/peers/PeerProcess.h"

namespace zz::test {
namespace {

namespace fs = std::filesystem;

// The Message-Id header of a received message, without its angle brackets.
std::string MessageIdOf(const std::string& data) {
    // Gives an empty string when the header is missing. If the closing bracket is missing, the
    // npos from find makes substr take the rest of the data.
    const std::string header = "Message-Id: <";
    const auto at = data.find(header);
    if (at == std::string::npos) {
        return "";
    }
    const auto begin = at + header.size();
    return data.substr(begin, data.find('>', begin) - begin);
}

class DeliveryRecordsTest : public JobEngineTest {
protected:
    // Emptying the attempt table and the archive makes the job's record and kept copy the only
    // ones each test can find.
    void SetUp() override {
        JobEngineTest::SetUp();
        db_->Exec("delete from vex_attempt");
        fs::remove_all(GetArchiveDir());
    }
    // The archive days live in the process-wide configuration, so a test that lowered them would
    // otherwise leave them lowered for the tests after it.
    void TearDown() override { SetArchiveDays(kDefaultArchiveDays); }

    static void SetArchiveDays(int days) {
        ConfigValues values = AppConfig().Values();
        values.archivedays = days;
        AppConfig().SetValues(values);
    }

    // The job's one record, after checks common to all.
    static AttemptRecord OnlyRecord(int job) {
        // EXPECT rather than ASSERT lets the caller go on. An empty list yields a default record,
        // so the checks after it fail instead of reading past the end.
        const std::vector<AttemptRecord> records = ReadJobAttempts(job);
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? AttemptRecord{} : records.front();
    }
};

TEST_F(DeliveryRecordsTest, AMailsRecordHoldsTheServersReplyAndItsCopyIsTheMessageReceived) {
    AddModule(1, "WZ", "sample_script.php", "sfEMail");
    // Counted before queueing, so the one message this job adds can be picked out as the last.
    const std::size_t before = smtp_->Messages().size();
    const int job = Queue("WZ 1/2026", 1);
    RunWorkerUntilIdle();
    ASSERT_EQ(Status(job), "ejsSent") << ErrMsg(job);
    const auto mails = smtp_->Messages();
    ASSERT_EQ(mails.size(), before + 1);
    const ReceivedMail& mail = mails.back();

    const AttemptRecord r = OnlyRecord(job);
    EXPECT_EQ(r.attempt, 1);
    EXPECT_EQ(r.kind, "mail");
    EXPECT_EQ(r.result, "sent");
    EXPECT_EQ(r.reply, "250 2.0.0 Ok: queued as " + mail.queueId);
    // A non-empty queue id keeps the reply check above from passing on an empty id.
    EXPECT_FALSE(mail.queueId.empty());
    EXPECT_EQ(r.messageId, MessageIdOf(mail.data));
    EXPECT_FALSE(r.messageId.empty());
    EXPECT_EQ(r.destination,
              "smtp 127.0.0.1:" + std::to_string(smtp_->Port()) + ", do: odbiorca@klient.example");
    EXPECT_NE(r.started, "");
    EXPECT_NE(r.finished, "");
    ASSERT_NE(r.keptCopy, "");
    // The kept copy must equal, byte for byte, what the server received, and its size and SHA-256
    // are taken from those same bytes.
    EXPECT_EQ(ReadWholeFile(KeptCopyDir(r.keptCopy) + kKeptMessageName), mail.data);
    EXPECT_EQ(r.bytes, static_cast<std::int64_t>(mail.data.size()));
    EXPECT_EQ(r.sha256, Sha256Hex(mail.data));
}

TEST_F(DeliveryRecordsTest, AnFtpRecordHoldsTheSizeReadBackAndItsCopyIsTheFileUploaded) {
    AddModule(1, "WZ", "sample_plugin.so", "sfFtp", true);
    const int job = Queue("WZ 1/2026", 1);
    RunWorkerUntilIdle();
    ASSERT_EQ(Status(job), "ejsSent") << ErrMsg(job);

    const AttemptRecord r = OnlyRecord(job);
    EXPECT_EQ(r.kind, "ftp");
    EXPECT_EQ(r.result, "sent");
    EXPECT_EQ(r.reply, "226 Transfer complete.");
    ASSERT_NE(r.keptCopy, "");
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(KeptCopyDir(r.keptCopy))) {
        kept.push_back(entry.path().filename().string());
    }
    // The one file name in the kept folder is the name looked up under the FTP server's root and
    // in the destination's remote path.
    ASSERT_EQ(kept.size(), 1u) << "the ZIP alone";
    const std::string uploaded = ReadWholeFile(ftp_->Root() + kept[0]);
    EXPECT_EQ(ReadWholeFile(KeptCopyDir(r.keptCopy) + kept[0]), uploaded);
    EXPECT_EQ(r.remoteSize, static_cast<std::int64_t>(uploaded.size()));
    EXPECT_EQ(r.bytes, static_cast<std::int64_t>(uploaded.size()));
    EXPECT_EQ(r.sha256, Sha256Hex(uploaded));
    EXPECT_EQ(r.destination,
              "ftp 127.0.0.1:" + std::to_string(ftp_->Port()) + ", pliki: /" + kept[0]);
}

TEST_F(DeliveryRecordsTest, WithArchiveDaysZeroTheRecordStaysAndNothingIsKept) {
    SetArchiveDays(0);
    AddModule(1, "WZ", "sample_script.php", "sfEMail");
    const int job = Queue("WZ 1/2026", 1);
    RunWorkerUntilIdle();
    ASSERT_EQ(Status(job), "ejsSent") << ErrMsg(job);
    const AttemptRecord r = OnlyRecord(job);
    EXPECT_EQ(r.result, "sent");
    EXPECT_EQ(r.keptCopy, "");
    EXPECT_EQ(r.sha256, Sha256Hex(smtp_->Messages().back().data)) << "the bytes sent, all the same";
    // The archive may be absent, or present but empty; either passes.
    EXPECT_FALSE(fs::exists(GetArchiveDir()) && !fs::is_empty(GetArchiveDir()));
}

}  // namespace
}  // namespace zz::test
