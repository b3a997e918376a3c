#pragma once
// One table per plugin record: every plain field with its offset, kind, the
// host column it is read from and how. The tables drive loading, copying and
// the export of the fields as script variables; they list the fields in the
// order of the record. Nested records (the contractor of a header, the article
// of a position) are not rows of the tables: they have tables of their own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "sdk/zavuzada_plugin.h"

namespace zz {

enum class FieldKind : std::uint8_t { Int32, Double, Date, Text, String };

// How a column value becomes the field.
enum class ReadAs : std::uint8_t {
    Whole,        // whole number (NULL 0), also into a double field
    Number,       // double (NULL 0)
    Text,         // text as stored, padding kept, cut to the capacity
    TextTrimmed,  // text without leading/trailing blanks and control characters, cut
    DateText,     // "yyyymmdd" or "" converted by YmdToDate
};

struct FieldDef {
    const char* name;    // the field's name, also the script variable's suffix
    std::size_t offset;  // in the record, for this build's pointer size
    FieldKind kind;
    std::uint16_t capacity;  // N of text[N]; 0 otherwise
    const char* column;      // host column
    ReadAs readAs;
};

struct RecordDef {
    const char* name;
    std::size_t size;
    std::span<const FieldDef> fields;
};

extern const RecordDef kExKon;
extern const RecordDef kExKonEx;
extern const RecordDef kExArt;
extern const RecordDef kExOew;
extern const RecordDef kExRoz;
extern const RecordDef kExDza;
extern const RecordDef kExDzp;
extern const RecordDef kExOfe;
extern const RecordDef kExOfp;

// The field of a record in the document text format of its kind, as
// Windows-1250 bytes: int32 in decimal, double as a number, date as
// "yyyy.mm.dd", texts and strings byte for byte.
std::string FieldText(const FieldDef& field, const void* record);

// Field pointers into a record (no alignment assumptions).
inline unsigned char* FieldPtr(void* record, const FieldDef& field) {
    return static_cast<unsigned char*>(record) + field.offset;
}
inline const unsigned char* FieldPtr(const void* record, const FieldDef& field) {
    return static_cast<const unsigned char*>(record) + field.offset;
}

}  // namespace zz
