#pragma once
// Carries a generation record across the process boundary. The record's
// strings and arrays are sent by value; the child rebuilds them in its own
// memory with the reference-count and length prefix plugins expect, and
// sends back the fixed bytes as the generator left them.
#include <memory>
#include <vector>

#include "documents/FieldKinds.h"
#include "generators/child/Frames.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

// Record, strings and arrays rebuilt in the child; they live as long as this
// object (the child's whole job).
class RecordImage {
public:
    RecordImage();
    ~RecordImage();
    RecordImage(const RecordImage&) = delete;
    RecordImage& operator=(const RecordImage&) = delete;

    TGenerateInfo& Info() { return *info_; }
    DokStorage& Storage() { return storage_; }

    // The arrays as rebuilt, by slot, so that the result is read from the
    // program's own arrays even if a plugin replaced a pointer.
    std::vector<void*> arrays;

private:
    std::unique_ptr<TGenerateInfo> info_;
    DokStorage storage_;
};

// Server -> child.
void WriteRecord(PayloadWriter& out, const TGenerateInfo& info);
void ReadRecord(PayloadReader& in, RecordImage& image);

// Child -> server: every fixed field of the record and of its array
// elements (the elements borrowed from image, see PayloadWriter::Borrow);
// ApplyRecordResult copies them into the server's record and keeps its own
// string and array pointers.
void WriteRecordResult(PayloadWriter& out, RecordImage& image);
void ApplyRecordResult(PayloadReader& in, TGenerateInfo& info);
// The size WriteRecordResult gives for a record with info's arrays: the
// bound the server sets on the child's result.
std::size_t RecordResultSize(const TGenerateInfo& info);

}  // namespace zz
