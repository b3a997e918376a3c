#pragma once
// The client's message buffers: the input message built from the values bound
// by name, and the reader that turns output rows into DbValue.
#include <cstdint>
#include <string>
#include <vector>

#include "db/FbStatus.h"
#include "db/Query.h"

namespace zz {

class FbConnection;

struct ParamValue {
    bool isText = false;
    std::int64_t integer = 0;
    std::string bytes;  // Windows-1250
};

// One value per marker (nullptr: unbound, sent as NULL).
class InputMessage {
public:
    InputMessage(Firebird::IStatement* statement, const std::vector<const ParamValue*>& values);

    Firebird::IMessageMetadata* Metadata() const { return metadata_.get(); }
    unsigned char* Buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }

private:
    FbRef<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
};

class ResultReader {
public:
    ResultReader(Firebird::IStatement* statement, FbConnection& connection);

    Firebird::IMessageMetadata* Metadata() const { return metadata_.get(); }
    unsigned char* Buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }
    const std::vector<DbColumn>& Columns() const { return columns_; }

    // The row now in the buffer; blobs are read in the given transaction.
    std::vector<DbValue> Row(Firebird::ITransaction* transaction);

private:
    struct Field {
        unsigned type = 0;  // without the nullable bit
        int scale = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    std::string ReadBlob(Firebird::ITransaction* transaction, const ISC_QUAD& id);

    FbConnection& connection_;
    FbRef<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
    std::vector<Field> fields_;
    std::vector<DbColumn> columns_;
};

}  // namespace zz
