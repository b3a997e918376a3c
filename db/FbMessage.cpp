/*
 * Builds the client's input message from bound values and turns fetched output rows into DbValue.
 * InputMessage reads the statement's input metadata, gives each marker the type of its bound value
 * (or keeps the described type for an unbound one), then lays out a zeroed buffer and fills each
 * null indicator and value. ResultReader reads the output metadata once, keeping each column's
 * type, scale and offsets in fields_ and a DbColumn in columns_, and sizes a buffer the caller
 * fetches rows into with Metadata(). Row then decodes whatever that buffer holds, reading blobs
 * through the connection's attachment. Text and blob bytes are converted from Windows-1250.
 */
#include "db/FbMessage.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Encoding.h"
#include "db/DbValueConvert.h"
#include "db/FbConnection.h"

namespace zz {

using namespace Firebird;

namespace {

// Copies instead of casting, so a field at any offset of the byte buffer is read without alignment
// or aliasing trouble.
template <typename T>
T Load(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void Store(unsigned char* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// Scales are zero or negative, so scale -2 gives 0.01 and a stored 12345 reads as 123.45.
double Power10(int exponent) {
    return std::pow(10.0, exponent);
}

// Metadata lengths are in bytes, so dividing by the widest character of the set gives characters:
// a UTF8 column of length 40 is 10 characters wide. Any other set counts one byte per character.
unsigned BytesPerChar(unsigned charset) {
    switch (charset) {
        case 3:  // UNICODE_FSS
            return 3;
        case 4:  // UTF8
            return 4;
        default:
            return 1;
    }
}

// ISC_TIME counts ISC_TIME_SECONDS_PRECISION ticks per second, so noon (43200 seconds of ticks)
// divided by this gives 0.5 of a day.
constexpr double kTicksPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

}  // namespace

InputMessage::InputMessage(IStatement* statement, const std::vector<const ParamValue*>& values) {
    FbStatus status;
    FbRef<IMessageMetadata> described(statement->getInputMetadata(status.get()));
    status.Check();
    const unsigned count = described->getCount(status.get());
    status.Check();
    // With no markers, metadata_ stays empty and Buffer() returns nullptr.
    if (count == 0) {
        return;
    }
    // Every marker gets the type of what was bound; the server converts it to
    // the parameter's own type. Unbound markers keep their type and go as NULL.
    FbRef<IMetadataBuilder> builder(described->getBuilder(status.get()));
    status.Check();
    for (unsigned i = 0; i < count; ++i) {
        // Markers past the end of values count as unbound.
        const ParamValue* value = i < values.size() ? values[i] : nullptr;
        if (!value) {
            // Setting bit 1 makes the type nullable, so the NULL written below can be sent in the
            // column's own type.
            builder->setType(status.get(), i, described->getType(status.get(), i) | 1);
        } else if (value->isText) {
            // Adding 1 makes the VARCHAR nullable; character set 0 is given to the bytes.
            builder->setType(status.get(), i, SQL_VARYING + 1);
            builder->setCharSet(status.get(), i, 0);
            // Empty text is declared one byte long; its length prefix written below is still 0, so
            // an empty string is sent.
            builder->setLength(status.get(), i,
                               unsigned(std::max<std::size_t>(value->bytes.size(), 1)));
        } else {
            builder->setType(status.get(), i, SQL_INT64 + 1);
            builder->setLength(status.get(), i, sizeof(ISC_INT64));
            builder->setScale(status.get(), i, 0);
        }
        status.Check();
    }
    metadata_.reset(builder->getMetadata(status.get()));
    status.Check();
    // Offsets now come from the built metadata, not the described one, since the types changed.
    buffer_.assign(metadata_->getMessageLength(status.get()), 0);
    status.Check();
    for (unsigned i = 0; i < count; ++i) {
        const ParamValue* value = i < values.size() ? values[i] : nullptr;
        unsigned char* data = buffer_.data() + metadata_->getOffset(status.get(), i);
        unsigned char* null = buffer_.data() + metadata_->getNullOffset(status.get(), i);
        status.Check();
        // The indicator is -1 for NULL and 0 when a value follows.
        Store<short>(null, value ? 0 : -1);
        if (!value) {
            continue;
        }
        if (value->isText) {
            // A VARCHAR value is a 2-byte length followed by the bytes.
            Store<unsigned short>(data, static_cast<unsigned short>(value->bytes.size()));
            std::memcpy(data + 2, value->bytes.data(), value->bytes.size());
        } else {
            Store<ISC_INT64>(data, value->integer);
        }
    }
}

ResultReader::ResultReader(IStatement* statement, FbConnection& connection)
    : connection_(connection) {
    FbStatus status;
    FbRef<IMessageMetadata> metadata(statement->getOutputMetadata(status.get()));
    status.Check();
    const unsigned count = metadata->getCount(status.get());
    status.Check();
    if (count == 0) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        Field field;
        // The nullable bit is dropped so the switches match the base types; nullness is read per
        // row from the indicator.
        field.type = metadata->getType(status.get(), i) & ~1u;
        field.scale = metadata->getScale(status.get(), i);
        field.length = metadata->getLength(status.get(), i);
        field.offset = metadata->getOffset(status.get(), i);
        field.nullOffset = metadata->getNullOffset(status.get(), i);
        const unsigned charset = metadata->getCharSet(status.get(), i);
        const char* alias = metadata->getAlias(status.get(), i);
        const char* name = metadata->getField(status.get(), i);
        status.Check();

        DbColumn column;
        // An alias is preferred over the field name; with neither, the name is empty.
        column.name = FromCp1250(alias && *alias ? alias : (name ? name : ""));
        column.size = int(field.length);
        switch (field.type) {
            case SQL_TEXT:
            case SQL_VARYING:
                column.type = DbType::Text;
                column.size = int(field.length / BytesPerChar(charset));
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // A negative scale marks a NUMERIC or DECIMAL held as a scaled integer.
                column.type = field.scale < 0 ? DbType::Numeric : DbType::Integer;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                // Dialect 1 keeps NUMERIC and DECIMAL of more than 9 digits as doubles.
                column.type = field.scale < 0 ? DbType::Numeric : DbType::Double;
                break;
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
                column.type = DbType::Date;
                break;
            case SQL_BLOB:
                column.type = DbType::Blob;
                column.size = 0;
                break;
            case SQL_BOOLEAN:
                column.type = DbType::Integer;
                break;
            default:
                column.type = DbType::Other;
                break;
        }
        // Kept positive: a scale of -2 becomes 2.
        column.scale = field.scale < 0 ? -field.scale : 0;
        // Columns of the same name (a join of two tables) are told apart by a suffix.
        const std::string base = column.name;
        // Tries suffixes in turn: with ID and ID_1 already taken, a third ID becomes ID_2.
        for (int n = 1; std::any_of(columns_.begin(), columns_.end(),
                                    [&](const DbColumn& c) { return c.name == column.name; });
             ++n) {
            column.name = base + "_" + std::to_string(n);
        }
        fields_.push_back(field);
        columns_.push_back(std::move(column));
    }
    // Row reads whatever the caller fetched into this buffer.
    buffer_.assign(metadata->getMessageLength(status.get()), 0);
    status.Check();
    metadata_ = std::move(metadata);
}

// Reads in 8 KiB pieces; RESULT_SEGMENT means the piece filled before the segment ended, so
// reading continues. Any other result ends the loop, and Check throws only when it was an error.
std::string ResultReader::ReadBlob(ITransaction* transaction, const ISC_QUAD& id) {
    FbStatus status;
    ISC_QUAD blobId = id;
    FbRef<IBlob> blob(
        connection_.Attachment()->openBlob(status.get(), transaction, &blobId, 0, nullptr));
    status.Check();
    std::string bytes;
    char chunk[8192];
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(status.get(), sizeof chunk, chunk, &got);
        if (result == IStatus::RESULT_OK || result == IStatus::RESULT_SEGMENT) {
            bytes.append(chunk, got);
            continue;
        }
        status.Check();
        break;
    }
    // On success close has released the interface, so the FbRef lets go of it; on failure Check
    // throws and the FbRef releases it.
    blob->close(status.get());  // releases the interface on success
    status.Check();
    blob.release();
    return bytes;
}

std::vector<DbValue> ResultReader::Row(ITransaction* transaction) {
    // Each value takes its column's type even when NULL.
    std::vector<DbValue> row(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& field = fields_[i];
        DbValue& value = row[i];
        value.type = columns_[i].type;
        const unsigned char* data = buffer_.data() + field.offset;
        value.isNull = Load<short>(buffer_.data() + field.nullOffset) != 0;
        if (value.isNull) {
            continue;
        }
        // Integer types keep the raw value in integer and the scaled one in number: 12345 at scale
        // -2 gives 123.45.
        const double scaleFactor = Power10(field.scale);
        switch (field.type) {
            // Fixed-length text keeps its full declared length, padding included.
            case SQL_TEXT:
                value.text =
                    FromCp1250(std::string(reinterpret_cast<const char*>(data), field.length));
                break;
            case SQL_VARYING: {
                const unsigned short length = Load<unsigned short>(data);
                value.text =
                    FromCp1250(std::string(reinterpret_cast<const char*>(data + 2), length));
                break;
            }
            case SQL_SHORT:
                value.integer = Load<short>(data);
                value.number = double(value.integer) * scaleFactor;
                break;
            case SQL_LONG:
                value.integer = Load<ISC_LONG>(data);
                value.number = double(value.integer) * scaleFactor;
                break;
            case SQL_INT64:
                value.integer = Load<ISC_INT64>(data);
                value.number = double(value.integer) * scaleFactor;
                break;
            case SQL_FLOAT:
                value.number = Load<float>(data);
                // Recovers the unscaled integer: 123.45 at scale -2 rounds to 12345.
                value.integer = std::llround(value.number / scaleFactor);
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                value.number = Load<double>(data);
                value.integer = std::llround(value.number / scaleFactor);
                break;
            case SQL_TIMESTAMP: {
                const ISC_TIMESTAMP stamp = Load<ISC_TIMESTAMP>(data);
                // Whole days counted from kClientDayOfZeroDate plus the fraction of the day.
                value.number = double(stamp.timestamp_date - kClientDayOfZeroDate) +
                               double(stamp.timestamp_time) / kTicksPerDay;
                break;
            }
            case SQL_TYPE_DATE:
                value.number = double(Load<ISC_DATE>(data) - kClientDayOfZeroDate);
                break;
            case SQL_TYPE_TIME:
                value.number = double(Load<ISC_TIME>(data)) / kTicksPerDay;
                break;
            case SQL_BLOB:
                value.text = FromCp1250(ReadBlob(transaction, Load<ISC_QUAD>(data)));
                break;
            case SQL_BOOLEAN:
                // Any nonzero byte reads as 1.
                value.integer = *data ? 1 : 0;
                break;
            default:
                value.isNull = true;  // a type the program never reads
                break;
        }
    }
    return row;
}

}  // namespace zz
