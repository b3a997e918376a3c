/*
 * Deep copies of plugin document records. A bitwise copy of the TExDok comes first. Then the
 * string pointers of the Ofe section and the Roz, Dzp and Ofp arrays are replaced with blocks
 * owned by the destination's DokStorage. Moves pass the storage itself along.
 */
#include "documents/ExDok.h"

#include <cstring>
#include <utility>

#include "documents/RecordFields.h"

namespace zz {

ExDok::ExDok() {
    std::memset(&rec_, 0, sizeof rec_);
}

ExDok::ExDok(const ExDok& other) {
    CopyExDok(other.rec_, rec_, storage_);
}

ExDok& ExDok::operator=(const ExDok& other) {
    if (this != &other) {
        // Everything is built into locals first, so a throw from the storage (a text or an array
        // that is too long) leaves this object unchanged.
        TExDok rec;
        DokStorage storage;
        CopyExDok(other.rec_, rec, storage);
        rec_ = rec;
        storage_ = std::move(storage);
    }
    return *this;
}

// Blocks do not move with their storage, so the pointers stay valid.
ExDok::ExDok(ExDok&& other) noexcept : rec_(other.rec_), storage_(std::move(other.storage_)) {
    // The source is zeroed so that it keeps no pointers into blocks it no longer owns.
    std::memset(&other.rec_, 0, sizeof other.rec_);
}

ExDok& ExDok::operator=(ExDok&& other) noexcept {
    if (this != &other) {
        rec_ = other.rec_;
        storage_ = std::move(other.storage_);
        std::memset(&other.rec_, 0, sizeof other.rec_);
    }
    return *this;
}

void ExDok::Clear() {
    std::memset(&rec_, 0, sizeof rec_);
    storage_.Clear();
}

void OwnStrings(const RecordDef& def, void* record, DokStorage& storage) {
    for (const FieldDef& field : def.fields) {
        if (field.kind != FieldKind::String) {
            continue;
        }
        char* value;
        // The pointer is read and written with memcpy at the byte position the field table gives.
        // NewString turns an empty text into nullptr.
        std::memcpy(&value, FieldPtr(record, field), sizeof value);
        value = storage.NewString(StringOf(value));
        std::memcpy(FieldPtr(record, field), &value, sizeof value);
    }
}

namespace {

template <class T>
T* CopyArray(T* from, const RecordDef& def, DokStorage& storage) {
    const auto items = ArrayOf(from);
    // A null source array gives nullptr. Each element is copied whole, and then its strings get
    // copies of their own.
    T* to = storage.NewArray<T>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::memcpy(&to[i], &items[i], sizeof(T));
        OwnStrings(def, &to[i], storage);
    }
    return to;
}

}  // namespace

void CopyExDok(const TExDok& from, TExDok& to, DokStorage& storage) {
    std::memcpy(&to, &from, sizeof to);
    OwnStrings(kExOfe, &to.Ofe, storage);
    to.Roz = CopyArray(from.Roz, kExRoz, storage);
    to.Dzp = CopyArray(from.Dzp, kExDzp, storage);
    to.Ofp = CopyArray(from.Ofp, kExOfp, storage);
}

}  // namespace zz
