/*
 * Moves a TGenerateInfo between processes as its raw bytes followed by the strings its pointer
 * fields reach, then, for each of three arrays, a count and the elements with their strings. The
 * pointer offsets come from the RecordDef tables and are computed once into static vectors; the
 * order of Strings() and Arrays() is the wire order on both sides. ReadRecord rebuilds strings and
 * arrays in the image's DokStorage and patches the pointers into the raw copy. On the way back
 * only fixed bytes travel, and ApplyRecordResult copies them over the server's record while
 * putting its own pointers back.
 */
#include "generators/child/RecordCodec.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <utility>

#include "base/Error.h"
#include "documents/RecordFields.h"

namespace zz {

namespace {

// Where TGenerateInfo and its array elements hold pointers; everything else
// is fixed data that may be copied byte for byte. String fields come from
// the record tables.
std::vector<std::size_t> StringOffsets(const RecordDef& def, std::size_t base = 0) {
    std::vector<std::size_t> offsets;
    for (const auto& field : def.fields) {
        if (field.kind == FieldKind::String) {
            offsets.push_back(base + field.offset);
        }
    }
    return offsets;
}

struct ArraySlot {
    std::size_t offset;
    const RecordDef& element;
    std::vector<std::size_t> strings;
};

// Built on first call; the three slots are Roz, Dzp and Ofp in this order.
const std::vector<ArraySlot>& Arrays() {
    static const std::vector<ArraySlot> slots = {
        {offsetof(TGenerateInfo, ExDok.Roz), kExRoz, StringOffsets(kExRoz)},
        {offsetof(TGenerateInfo, ExDok.Dzp), kExDzp, StringOffsets(kExDzp)},
        {offsetof(TGenerateInfo, ExDok.Ofp), kExOfp, StringOffsets(kExOfp)},
    };
    return slots;
}

// String fields of the record itself: those of the three headers.
const std::vector<std::size_t>& Strings() {
    static const std::vector<std::size_t> offsets = [] {
        std::vector<std::size_t> all;
        for (const auto& [def, base] : {std::pair{&kExOew, offsetof(TGenerateInfo, ExDok.Oew)},
                                        std::pair{&kExDza, offsetof(TGenerateInfo, ExDok.Dza)},
                                        std::pair{&kExOfe, offsetof(TGenerateInfo, ExDok.Ofe)}}) {
            const auto some = StringOffsets(*def, base);
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }();
    return offsets;
}

constexpr std::size_t kPointer = sizeof(void*);

template <typename T>
T LoadPointer(const void* base, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
    return value;
}

void StorePointer(void* base, std::size_t offset, const void* value) {
    std::memcpy(static_cast<char*>(base) + offset, &value, sizeof value);
}

std::string_view StringAt(const void* base, std::size_t offset) {
    return StringOf(LoadPointer<const char*>(base, offset));
}

std::size_t CountOf(const void* base, std::size_t offset) {
    const void* first = LoadPointer<const void*>(base, offset);
    return static_cast<std::size_t>(ZzArrayLength(first));
}

// Copies size bytes from source to target except the pointer slots.
void CopyFixed(void* target, const char* source, std::size_t size,
               std::span<const std::size_t> pointers) {
    // The target's bytes are saved, overwritten whole, then each pointer slot gets its saved bytes
    // back: a pointer at 16 keeps bytes 16 to 23 as before.
    std::vector<char> saved(size);
    std::memcpy(saved.data(), target, size);
    std::memcpy(target, source, size);
    for (const std::size_t offset : pointers) {
        std::memcpy(static_cast<char*>(target) + offset, saved.data() + offset, kPointer);
    }
}

// Every pointer field of the record itself: header strings, then each array's pointer.
std::vector<std::size_t> TopLevelPointers() {
    std::vector<std::size_t> offsets = Strings();
    for (const auto& slot : Arrays()) {
        offsets.push_back(slot.offset);
    }
    return offsets;
}

}  // namespace

RecordImage::RecordImage() : info_(std::make_unique<TGenerateInfo>()) {
    // Zeroing leaves every string and array pointer null until ReadRecord fills them.
    std::memset(info_.get(), 0, sizeof(TGenerateInfo));
}

RecordImage::~RecordImage() = default;

namespace {

// The bytes WriteRecord adds for info.
std::size_t RecordSize(const TGenerateInfo& info) {
    std::size_t size = 4 + sizeof info;
    for (const std::size_t offset : Strings()) {
        size += 4 + StringAt(&info, offset).size();
    }
    for (const auto& slot : Arrays()) {
        const std::size_t count = CountOf(&info, slot.offset);
        const char* first = LoadPointer<const char*>(&info, slot.offset);
        size += 4 + count * slot.element.size;
        for (std::size_t i = 0; i < count; ++i) {
            for (const std::size_t offset : slot.strings) {
                size += 4 + StringAt(first + i * slot.element.size, offset).size();
            }
        }
    }
    return size;
}

}  // namespace

void WriteRecord(PayloadWriter& out, const TGenerateInfo& info) {
    // One buffer of the final size: a record of many positions is large.
    out.Reserve(out.Data().size() + RecordSize(info));
    // The size word lets a child built with another TGenerateInfo layout refuse the record.
    out.U32(sizeof(TGenerateInfo));
    // The raw copy carries the server's pointers too; ReadRecord overwrites each one before
    // anything uses it.
    out.Raw(&info, sizeof info);
    for (const std::size_t offset : Strings()) {
        out.Text(StringAt(&info, offset));
    }
    for (const auto& slot : Arrays()) {
        const std::size_t count = CountOf(&info, slot.offset);
        const char* first = LoadPointer<const char*>(&info, slot.offset);
        out.U32(static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const char* element = first + i * slot.element.size;
            out.Raw(element, slot.element.size);
            for (const std::size_t offset : slot.strings) {
                out.Text(StringAt(element, offset));
            }
        }
    }
}

void ReadRecord(PayloadReader& in, RecordImage& image) {
    if (in.U32() != sizeof(TGenerateInfo)) {
        throw Error("Niezgodny układ rekordu TGenerateInfo w procesie generatora");
    }
    TGenerateInfo& info = image.Info();
    in.Raw(&info, sizeof info);
    for (const std::size_t offset : Strings()) {
        StorePointer(&info, offset, image.Storage().NewString(in.Text()));
    }
    // Cleared so each index of arrays matches its slot in Arrays().
    image.arrays.clear();
    for (const auto& slot : Arrays()) {
        const std::size_t count = in.U32();
        char* first = static_cast<char*>(image.Storage().NewArray(count, slot.element.size));
        for (std::size_t i = 0; i < count; ++i) {
            char* element = first + i * slot.element.size;
            in.Raw(element, slot.element.size);
            for (const std::size_t offset : slot.strings) {
                StorePointer(element, offset, image.Storage().NewString(in.Text()));
            }
        }
        // image.arrays keeps the rebuilt pointer so the result is read from it even if a plugin
        // changes the pointer in info.
        StorePointer(&info, slot.offset, first);
        image.arrays.push_back(first);
    }
}

void WriteRecordResult(PayloadWriter& out, RecordImage& image) {
    const TGenerateInfo& info = image.Info();
    // The child's pointers travel in these bytes; ApplyRecordResult restores the server's over
    // them.
    out.Raw(&info, sizeof info);
    for (std::size_t s = 0; s < Arrays().size(); ++s) {
        const auto& slot = Arrays()[s];
        // A slot ReadRecord never filled is sent as null.
        const void* first = s < image.arrays.size() ? image.arrays[s] : nullptr;
        const std::size_t count = static_cast<std::size_t>(ZzArrayLength(first));
        out.U32(static_cast<std::uint32_t>(count));
        if (count > 0) {
            // Sent from the image itself: a fresh child pays a page fault for
            // each page of a copy.
            out.Borrow(first, count * slot.element.size);
        }
    }
}

// What WriteRecordResult writes for info's own counts; ChildFrameLimit builds the frame bound on
// it.
std::size_t RecordResultSize(const TGenerateInfo& info) {
    std::size_t size = sizeof info;
    for (const auto& slot : Arrays()) {
        size += 4 + CountOf(&info, slot.offset) * slot.element.size;
    }
    return size;
}

void ApplyRecordResult(PayloadReader& in, TGenerateInfo& info) {
    // Computed once, on the first call.
    static const std::vector<std::size_t> pointers = TopLevelPointers();
    CopyFixed(&info, in.Take(sizeof info).data(), sizeof info, pointers);
    for (const auto& slot : Arrays()) {
        const std::size_t count = in.U32();
        // Taken before the count check, so a skipped slot still moves the reader on to the next
        // count.
        const std::string_view elements = in.Take(count * slot.element.size);
        char* first = LoadPointer<char*>(&info, slot.offset);
        // The server had 3 rows and the child sent 5: the 5 are skipped and the 3 keep their
        // values.
        if (count != CountOf(&info, slot.offset)) {
            continue;  // not the program's array any more: leave it untouched
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Element strings are among the kept slots, so the server keeps its own string
            // pointers.
            CopyFixed(first + i * slot.element.size, elements.data() + i * slot.element.size,
                      slot.element.size, slot.strings);
        }
    }
}

}  // namespace zz
