// The record's way to the child and back, without a child: what the child
// rebuilds, what comes back, and what a broken conversation leaves alone.
#include <gtest/gtest.h>

#include <cstring>

#include "base/Error.h"
#include "generators/child/GeneratorRequest.h"
#include "tests/generators/TestDocuments.h"

namespace zz::test {
namespace {

// The request is written from the server's record and read back into a separate RecordImage, as
// the child would do it. A result written from that image is then applied to the original record,
// so both directions of the codec are checked on one record.
TEST(RecordCodec, ChildGetsOwnCopiesAndServerKeepsItsPointers) {
    auto record = MakeRecord('L', "/tmp/gen/");
    TGenerateInfo& info = **record;
    info.ExDok.Ofe.Sposob = record->storage.NewString("kurier");
    const GeneratorRequest request{GeneratorKind::Script,
                                   "faktura.php",
                                   {"/p/", "/php/", "/tmp/zefo_42.dbf", "host", "/db.fdb"}};
    PayloadWriter out;
    WriteRequest(out, request, info);

    RecordImage image;
    PayloadReader in(out.Data());
    const GeneratorRequest read = ReadRequest(in, image);
    // AtEnd shows that ReadRequest used every byte WriteRequest produced, with nothing left over
    // between the request and the record.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read.kind, GeneratorKind::Script);
    EXPECT_EQ(read.plugName, "faktura.php");
    EXPECT_EQ(read.environment.exchangeDbfPath, "/tmp/zefo_42.dbf");
    EXPECT_EQ(read.environment.databaseLoc, "/db.fdb");

    TGenerateInfo& copy = image.Info();
    // The copy must own its own position array: an equal pointer would mean the child writes into
    // the server's memory.
    ASSERT_NE(copy.ExDok.Dzp, info.ExDok.Dzp);
    ASSERT_EQ(ZzArrayLength(copy.ExDok.Dzp), 2);
    EXPECT_EQ(reinterpret_cast<const std::int32_t*>(copy.ExDok.Dzp)[-2], 1);  // reference count
    EXPECT_NE(copy.ExDok.Dzp[1].Opis, info.ExDok.Dzp[1].Opis);
    EXPECT_EQ(StringOf(copy.ExDok.Dzp[1].Opis), StringOf(info.ExDok.Dzp[1].Opis));
    EXPECT_EQ(StringOf(copy.ExDok.Ofe.Sposob), "kurier");
    // Roz comes across as a null array, not as an empty one.
    EXPECT_EQ(copy.ExDok.Roz, nullptr);
    EXPECT_EQ(copy.ExDok.Dzp[0].Ilosc, 200.0);

    // The generator changes fixed fields and even a string pointer.
    copy.PluginError = 1;
    SetText(copy.PluginErrorMsg, "zle");
    copy.ExDok.Dzp[1].CenaZakup = 9.75;
    // Clearing a string pointer in the image checks that ApplyResult takes back fixed fields such
    // as CenaZakup while leaving the server's string pointers as they were.
    copy.ExDok.Dzp[1].Opis = nullptr;
    PayloadWriter result;
    WriteResult(result, {false, "zle"}, &image);

    char* const opis = info.ExDok.Dzp[1].Opis;
    const std::string payload = result.Joined();
    PayloadReader back(payload);
    const GeneratorOutcome outcome = ApplyResult(back, info);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "zle");
    EXPECT_EQ(info.PluginError, 1);
    EXPECT_EQ(TextOf(info.PluginErrorMsg), "zle");
    EXPECT_EQ(info.ExDok.Dzp[1].CenaZakup, 9.75);
    EXPECT_EQ(info.ExDok.Dzp[1].Opis, opis);  // strings belong to the program
    EXPECT_EQ(StringOf(info.ExDok.Ofe.Sposob), "kurier");
}

TEST(RecordCodec, BrokenConversationLeavesTheRecordAlone) {
    auto record = MakeRecord('D', "/tmp/gen/");
    TGenerateInfo& info = **record;
    PayloadWriter out;
    WriteRequest(out, {GeneratorKind::Native, "a.so", {}}, info);
    // Dropping the last 10 bytes leaves the request incomplete, and ReadRequest must throw Error
    // rather than hand back a partial image.
    const std::string cut = out.Data().substr(0, out.Data().size() - 10);
    RecordImage image;
    PayloadReader in(cut);
    EXPECT_THROW(ReadRequest(in, image), Error);

    // A child that could not read its request sends no record back.
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(&info),
                                            reinterpret_cast<unsigned char*>(&info + 1));
    PayloadWriter result;
    // A null image writes a result that carries only the outcome and no record.
    WriteResult(result, {false, "Niekompletne dane procesu generatora"}, nullptr);
    const std::string payload = result.Joined();
    PayloadReader back(payload);
    EXPECT_EQ(ApplyResult(back, info).message, "Niekompletne dane procesu generatora");
    // A byte-for-byte comparison of the whole record shows that ApplyResult wrote nothing into it
    // when the result had no record.
    EXPECT_EQ(std::memcmp(before.data(), &info, sizeof info), 0);
}

}  // namespace
}  // namespace zz::test
