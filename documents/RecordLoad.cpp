/*
 * Fills a plugin record from the current query row by walking its field table in order, each
 * FieldDef naming the column, the conversion and the offset the value lands at. Numbers and dates
 * are copied in as raw bytes, texts pass through the encoding conversion into fixed buffers, and
 * string fields take blocks from the storage passed in.
 */
#include "documents/RecordLoad.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/WorkDirs.h"
#include "db/Query.h"
#include "documents/FieldKinds.h"

namespace zz {

namespace {

template <class T>
void Store(void* record, const FieldDef& field, T value) {
    // Copied byte by byte because the field's offset carries no alignment guarantee for T, so a
    // typed store through a cast pointer could be misaligned.
    std::memcpy(FieldPtr(record, field), &value, sizeof value);
}

// The column's text as Windows-1250 bytes, trimmed where the field says so.
std::string ColumnBytes(const FieldDef& field, const TQuery& query) {
    std::string text = query.AsString(field.column);
    // Trimming works on the column's text before its conversion to Windows-1250; ReadAs::Text
    // keeps padding as stored.
    if (field.readAs == ReadAs::TextTrimmed) {
        text = Trim(text);
    }
    return ToCp1250(text);
}

}  // namespace

void ReadRecord(const RecordDef& def, void* record, const TQuery& query, DokStorage* storage) {
    for (const FieldDef& field : def.fields) {
        switch (field.kind) {
            case FieldKind::Int32:
                Store(record, field, static_cast<std::int32_t>(query.AsInteger(field.column)));
                break;
            case FieldKind::Double:
                // ReadAs::Whole lets a double field be filled from an integer column by widening
                // it; any other ReadAs reads the column as a double.
                Store(record, field,
                      field.readAs == ReadAs::Whole
                          ? static_cast<double>(query.AsInteger(field.column))
                          : query.AsDouble(field.column));
                break;
            case FieldKind::Date: {
                // A CHAR(8) column stores "no date" as eight blanks: that is the empty text.
                const std::string text = query.AsString(field.column);
                // Eight blanks and an empty text both give npos here, so either becomes the empty
                // text handed to YmdToDate.
                const bool blank = text.find_first_not_of(' ') == std::string::npos;
                Store(record, field, YmdToDate(blank ? std::string() : text));
                break;
            }
            case FieldKind::Text:
                SetText(FieldPtr(record, field), field.capacity, ColumnBytes(field, query));
                break;
            case FieldKind::String:
                // Checked per String field, so a record without string fields never needs storage;
                // fields stored before this one stay filled when it throws.
                if (!storage) {
                    throw Error(std::string("Brak pamięci dla pól tekstowych rekordu ") + def.name);
                }
                Store(record, field, storage->NewString(ColumnBytes(field, query)));
                break;
        }
    }
}

}  // namespace zz
