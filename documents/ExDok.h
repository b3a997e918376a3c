#pragma once
// A TExDok together with the strings and arrays it points to. Copies carry
// their own strings and arrays and stay valid after the original is gone.
#include "documents/FieldKinds.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

class ExDok {
public:
    ExDok();  // all zero: no class, empty sections and arrays
    ExDok(const ExDok& other);
    ExDok& operator=(const ExDok& other);
    ExDok(ExDok&& other) noexcept;
    ExDok& operator=(ExDok&& other) noexcept;
    ~ExDok() = default;

    TExDok& Rec() { return rec_; }
    const TExDok& Rec() const { return rec_; }
    DokStorage& Storage() { return storage_; }

    void Clear();  // back to all zero

private:
    TExDok rec_;
    DokStorage storage_;
};

// Copies `from` into `to`, giving `to` its own copies of the arrays and
// strings, owned by `storage`.
void CopyExDok(const TExDok& from, TExDok& to, DokStorage& storage);

// Replaces every string field of a record (by its table) with a copy owned
// by `storage`.
struct RecordDef;
void OwnStrings(const RecordDef& def, void* record, DokStorage& storage);

}  // namespace zz
