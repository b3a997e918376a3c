#pragma once
// A fresh host database, a program folder of its own and a captured event
// log for each test of the document loading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/EventLog.h"
#include "documents/RecordFields.h"
#include "tests/support/common/NullLink.h"
#include "tests/support/db/HostDatabase.h"

namespace zz::testing_documents {

struct LogLine {
    char kind;
    std::string text;  // without the time stamp
};

class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::vector<LogLine> Log();
    static std::vector<std::string> ErrorLines();

    // Every field of `def` in `record` against the row of `table` selected by
    // `where`, converted independently of the loader: texts as the stored
    // Windows-1250 bytes (trimmed and cut as the field says, zero after the
    // text), numbers, dates from their "yyyymmdd" text.
    void ExpectRecordMatchesRow(const RecordDef& def, const void* record, const std::string& table,
                                const std::string& where);

    static double Days(int year, unsigned month, unsigned day);

    std::unique_ptr<test::HostDatabase> db_;
    std::string home_;
    test::NullLink link_;
};

// All bytes of a range are zero.
bool AllZero(const void* data, std::size_t size);

}  // namespace zz::testing_documents
