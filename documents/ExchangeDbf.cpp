/*
 * Writes the rows of an open query into a dBASE file through shapelib. Each result column is first
 * described as a DBF field: a name unique among those chosen before it, a type, a width and
 * decimals. The fields are created in that order. Then each row's values are turned into the exact
 * bytes of their field and written column by column. Numbers are right-aligned, dates use the
 * yyyymmdd form, and texts are converted to Windows-1250 and cut to width. NULLs and values the
 * field cannot hold are left blank.
 */
#include "documents/ExchangeDbf.h"

#include <shapefil.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/WorkDirs.h"
#include "db/Query.h"

namespace zz {

std::string GetDbfFileName() {
    return GetTmpDir() + "zefo.dbf";
}

std::string GetDbfFileName(int jobId) {
    return GetTmpDir() + "zefo_" + std::to_string(jobId) + ".dbf";
}

namespace {

constexpr int kMaxColumnSize = 255;
constexpr std::size_t kNameLength = 10;  // XBase field names
constexpr int kNumberWidth = 20;         // widest FoxPro numeric field
constexpr int kDoubleDecimals = 6;
// The width for Blob and other columns without a usable size is one below kMaxColumnSize.
constexpr int kTextWidthOfUnsized = 254;
const char* const kCreateError = "Błąd tworzenia pliku wzorca ZEF!\r\r";

struct DbfColumn {
    std::string name;
    char type;  // 'C', 'N', 'D'
    int width;
    int decimals;
};

struct DbfCloser {
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};
using DbfHandle = std::unique_ptr<DBFInfo, DbfCloser>;

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string FieldName(const std::string& columnName, const std::vector<DbfColumn>& taken) {
    // The name is cut in Windows-1250 bytes. On a clash, compared without ASCII case, the suffixes
    // _1, _2 and so on are tried, with the base shortened to make room: a second "KONTRAHENT"
    // becomes "KONTRAHE_1".
    std::string base = ToCp1250(columnName).substr(0, kNameLength);
    auto used = [&](const std::string& name) {
        return std::any_of(taken.begin(), taken.end(), [&](const DbfColumn& c) {
            return UpperAscii(c.name) == UpperAscii(name);
        });
    };
    std::string name = base;
    for (int n = 1; used(name); ++n) {
        const std::string suffix = "_" + std::to_string(n);
        name = base.substr(0, kNameLength - suffix.size()) + suffix;
    }
    return name;
}

DbfColumn Describe(const DbColumn& column, const std::vector<DbfColumn>& taken) {
    if (column.size > kMaxColumnSize) {
        throw Error("Kolumna " + column.name + " ma rozmiar " + std::to_string(column.size) +
                    " większy niż 255");
    }
    DbfColumn out{FieldName(column.name, taken), 'C', 1, 0};
    switch (column.type) {
        case DbType::Text:
            out.width = std::max(column.size, 1);
            break;
        case DbType::Integer:
            out.type = 'N';
            // These widths hold the longest signed 2- and 4-byte integers: -32768 takes 6
            // characters and -2147483648 takes 11.
            out.width = column.size <= 2 ? 6 : column.size <= 4 ? 11 : kNumberWidth;
            break;
        case DbType::Numeric:
            out.type = 'N';
            out.width = kNumberWidth;
            out.decimals = std::min(column.scale, 15);
            break;
        case DbType::Double:
            out.type = 'N';
            out.width = kNumberWidth;
            // A scale of 0 or less counts as unknown for a Double, so kDoubleDecimals is used.
            out.decimals = column.scale > 0 ? std::min(column.scale, 15) : kDoubleDecimals;
            break;
        case DbType::Date:
            out.type = 'D';
            out.width = 8;
            break;
        case DbType::Blob:
        case DbType::Other:
            out.width = kTextWidthOfUnsized;
            break;
    }
    return out;
}

std::string RightAligned(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

std::string NumberText(double value, int width, int decimals) {
    if (!std::isfinite(value)) {
        return {};
    }
    char buffer[400];
    // The column's decimals are tried first, then none, so a value too long with its decimals can
    // still fit as a whole number. With width 20 and 2 decimals, 1.5 becomes "1.50" with 16 spaces
    // in front.
    for (int places : {decimals, 0}) {
        auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
        if (ec == std::errc() && end - buffer <= width) {
            return RightAligned(std::string(buffer, end), width);
        }
    }
    return std::string(static_cast<std::size_t>(width), '*');  // as XBase marks an overflow
}

std::string DateText(double days) {
    using namespace std::chrono;
    // Non-finite or distant day counts leave the date field blank.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) {
        return {};
    }
    const year_month_day ymd(sys_days(1899y / December / 30) +
                             std::chrono::days(static_cast<int>(std::floor(days))));
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// The value as the bytes of its DBF field; empty for NULL (a blank field).
std::string FieldBytes(const DbValue& value, const DbfColumn& column) {
    if (value.isNull) {
        return {};
    }
    // The choice goes by field type: a value whose type does not suit the field, such as a text in
    // a numeric field, is written blank.
    switch (column.type) {
        case 'N':
            if (value.type == DbType::Integer) {
                // Integers are written whole, without the column's decimals.
                return RightAligned(std::to_string(value.integer), column.width);
            }
            if (value.type == DbType::Numeric || value.type == DbType::Double) {
                return NumberText(value.number, column.width, column.decimals);
            }
            return {};
        case 'D':
            return DateText(value.number);
        default: {
            std::string text = value.type == DbType::Text || value.type == DbType::Blob
                                   ? ToCp1250(value.text)
                                   : std::string();
            // The cut counts Windows-1250 bytes, the same unit as the width the field was created
            // with.
            text.resize(std::min(text.size(), static_cast<std::size_t>(column.width)));
            return text;
        }
    }
}

}  // namespace

void TExportZEFO4EXDBF::SaveToDBF(TQuery& query, const std::string& fileName) {
    std::error_code ignored;
    // Errors are ignored, so a missing file does not stop the export.
    std::filesystem::remove(fileName, ignored);

    std::vector<DbfColumn> columns;
    for (const DbColumn& column : query.Columns()) {
        // Each column sees only the fields described before it, so when two result names clash,
        // the first one keeps the plain name.
        columns.push_back(Describe(column, columns));
    }

    {
        // Language driver 200 (0xC8): Windows-1250, as FoxPro marks it.
        DbfHandle dbf(DBFCreateEx(fileName.c_str(), "LDID/200"));
        if (!dbf) {
            throw Error(kCreateError + SystemErrorText());
        }
        for (const DbfColumn& column : columns) {
            if (DBFAddNativeFieldType(dbf.get(), column.name.c_str(), column.type, column.width,
                                      column.decimals) < 0) {
                throw Error(std::string(kCreateError) + "Nie można dodać pola " +
                            FromCp1250(column.name));
            }
        }

        // Table columns follow the result columns one to one, so each takes
        // the value of its own result column, also where names repeat.
        query.First();
        // row is the record index, counted from 0. Each row writes all of its fields before the
        // query moves on.
        for (int row = 0; !query.Eof(); ++row) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                std::string bytes = FieldBytes(query.Value(i), columns[i]);
                if (!DBFWriteAttributeDirectly(dbf.get(), row, static_cast<int>(i), bytes.data())) {
                    throw Error("Błąd zapisu do DBF");
                }
            }
            // With no fields, no value is written, so the loop stops after one pass instead of
            // walking every row.
            if (columns.empty()) {
                break;
            }
            query.Next();
        }
        // Puts the query back on its first row, as the declaration promises, for whoever reads it
        // next.
        query.First();
    }

    // This runs after DbfHandle has closed the file at the end of the block, so it checks the
    // finished file.
    if (!std::filesystem::exists(fileName, ignored)) {
        throw Error("Błąd zapisu do DBF");
    }
}

}  // namespace zz
