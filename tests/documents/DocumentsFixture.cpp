/*
 * Implements the DocumentsTest fixture. SetUp makes a private temporary home folder and exports it
 * as ZAVUZADA_HOME, creates a fresh HostDatabase, and attaches the event log to a NullLink and
 * clears it; TearDown undoes these steps in reverse. Log and ErrorLines give the captured rows
 * without their time stamps. ExpectRecordMatchesRow walks a RecordDef, reads each field straight
 * from the record's memory and compares it with the same column selected from the database,
 * converted independently of the loader.
 */
#include "tests/documents/DocumentsFixture.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "documents/FieldKinds.h"

namespace zz::testing_documents {

void DocumentsTest::SetUp() {
    // mkdtemp replaces XXXXXX in place, so afterwards the pattern holds the created folder's name.
    // The slash is added so callers can append file names directly.
    char pattern[] = "/tmp/zz_documents_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home_ = std::string(pattern) + "/";
    ::setenv("ZAVUZADA_HOME", home_.c_str(), 1);
    db_ = std::make_unique<test::HostDatabase>("documents");
    db_->PointConfigHere();
    // The log is cleared after attaching, so rows from earlier tests do not appear in this test's
    // checks.
    EventLog::Instance().Attach(&link_);
    EventLog::Instance().Clear();
}

void DocumentsTest::TearDown() {
    // The error_code overload keeps remove_all from throwing during teardown if the folder cannot
    // be removed.
    EventLog::Instance().Detach();
    EventLog::Instance().Clear();
    db_.reset();
    ::unsetenv("ZAVUZADA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::vector<LogLine> DocumentsTest::Log() {
    std::vector<LogLine> lines;
    for (const LogRow& row : EventLog::Instance().Rows()) {
        // Each row's text is expected to hold ": " after its time stamp; everything up to and
        // including it is dropped.
        const auto cut = row.text.find(": ");
        lines.push_back({row.kind, row.text.substr(cut + 2)});
    }
    return lines;
}

std::vector<std::string> DocumentsTest::ErrorLines() {
    std::vector<std::string> lines;
    for (const LogLine& line : Log()) {
        // Only rows of kind 'R', the error rows, are kept.
        if (line.kind == 'R') {
            lines.push_back(line.text);
        }
    }
    return lines;
}

// Counts days from 1899-12-30, the same zero that FormatMailDate uses. For example, Days(1899, 12,
// 31) is 1 and Days(2024, 1, 31) is 45322.
double DocumentsTest::Days(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    const sys_days date =
        std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day);
    return static_cast<double>((date - sys_days(1899y / December / 30)).count());
}

namespace {

// Strips bytes with values up to 32 (space and control characters) from both ends. Bytes above
// 127, such as Windows-1250 letters, are never removed.
std::string TrimBytes(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

void DocumentsTest::ExpectRecordMatchesRow(const RecordDef& def, const void* record,
                                           const std::string& table, const std::string& where) {
    const std::string from = " from " + table + " where " + where;
    for (const FieldDef& field : def.fields) {
        SCOPED_TRACE(std::string(def.name) + "." + field.name);
        // FieldPtr gives the field's address inside the raw record. The memcpy calls below read it
        // without relying on alignment.
        const unsigned char* at = FieldPtr(record, field);
        const std::string select = std::string("select ") + field.column + from;
        switch (field.kind) {
            case FieldKind::Int32: {
                std::int32_t value;
                std::memcpy(&value, at, sizeof value);
                EXPECT_EQ(db_->ScalarInt(select), value);
                break;
            }
            case FieldKind::Double: {
                double value;
                std::memcpy(&value, at, sizeof value);
                const std::string text = db_->Scalar(select);
                // A NULL column reads as empty text and is expected as 0. With ReadAs::Whole, the
                // value is rounded to the nearest integer in the current rounding mode, so 12.6 is
                // expected as 13.
                double expected = text.empty() ? 0 : std::strtod(text.c_str(), nullptr);
                if (field.readAs == ReadAs::Whole) {
                    expected = std::nearbyint(expected);
                }
                EXPECT_NEAR(expected, value, 1e-9);
                break;
            }
            case FieldKind::Date: {
                double value;
                std::memcpy(&value, at, sizeof value);
                const std::string text = db_->ScalarBytes(select);
                // The date arrives as "yyyymmdd" text. For example, "20260107" becomes Days(2026,
                // 1, 7); NULL becomes 0. Whole day counts let the comparison below be exact.
                const double expected =
                    text.empty() ? 0
                                 : Days(std::stoi(text.substr(0, 4)),
                                        static_cast<unsigned>(std::stoi(text.substr(4, 2))),
                                        static_cast<unsigned>(std::stoi(text.substr(6, 2))));
                EXPECT_EQ(expected, value);
                break;
            }
            case FieldKind::Text:
            case FieldKind::String: {
                std::string expected = db_->ScalarBytes(select);
                if (field.readAs == ReadAs::TextTrimmed) {
                    expected = TrimBytes(expected);
                }
                if (field.kind == FieldKind::Text) {
                    // A Text field is a fixed buffer, so the expected value is cut to its
                    // capacity. The zero check covers capacity minus the text's length in bytes,
                    // starting one byte past the text's end.
                    expected = expected.substr(0, field.capacity);
                    EXPECT_EQ(expected, TextOf(at, field.capacity));
                    EXPECT_TRUE(
                        AllZero(at + 1 + expected.size(), field.capacity - expected.size()));
                } else {
                    // A String field holds a pointer. An empty value must be a null pointer, and a
                    // non-empty value must be a non-null pointer.
                    const char* value;
                    std::memcpy(&value, at, sizeof value);
                    EXPECT_EQ(expected, StringOf(value));
                    EXPECT_EQ(expected.empty(), value == nullptr);
                }
                break;
            }
        }
    }
}

// Returns true for a size of 0.
bool AllZero(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace zz::testing_documents
