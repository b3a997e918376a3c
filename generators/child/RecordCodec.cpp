#include "generators/child/RecordCodec.h"

#include <cstddef>
#include <cstring>
#include <span>

#include "app/core/Error.h"

namespace zz {

namespace {

// Where TGenerateInfo and its array elements hold pointers. Everything else
// is fixed data that may be copied byte for byte.
constexpr std::size_t kDzpStrings[] = {
    offsetof(TExDzp, VAT),  offsetof(TExDzp, Dokument), offsetof(TExDzp, Sel),
    offsetof(TExDzp, Klasa), offsetof(TExDzp, Opis),
};

struct ArraySlot {
    std::size_t offset;
    std::size_t elementSize;
    std::span<const std::size_t> strings;
};

constexpr ArraySlot kArrays[] = {
    {offsetof(TGenerateInfo, ExDok.Roz), sizeof(TExRoz), {}},
    {offsetof(TGenerateInfo, ExDok.Dzp), sizeof(TExDzp), kDzpStrings},
    {offsetof(TGenerateInfo, ExDok.Ofp), sizeof(TExOfp), {}},
};

constexpr std::size_t kStrings[] = {offsetof(TGenerateInfo, ExDok.Ofe.Sposob)};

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

std::string_view StringOf(const void* base, std::size_t offset) {
    const char* text = LoadPointer<const char*>(base, offset);
    return text == nullptr ? std::string_view() : std::string_view(text, ZzStringLength(text));
}

std::size_t CountOf(const void* base, std::size_t offset) {
    const void* first = LoadPointer<const void*>(base, offset);
    return static_cast<std::size_t>(ZzArrayLength(first));
}

// Copies size bytes from source to target except the pointer slots.
void CopyFixed(void* target, const char* source, std::size_t size,
               std::span<const std::size_t> pointers) {
    std::vector<char> saved(size);
    std::memcpy(saved.data(), target, size);
    std::memcpy(target, source, size);
    for (const std::size_t offset : pointers) {
        std::memcpy(static_cast<char*>(target) + offset, saved.data() + offset, kPointer);
    }
}

std::vector<std::size_t> TopLevelPointers() {
    std::vector<std::size_t> offsets(std::begin(kStrings), std::end(kStrings));
    for (const auto& slot : kArrays) {
        offsets.push_back(slot.offset);
    }
    return offsets;
}

}  // namespace

RecordImage::RecordImage() : info_(std::make_unique<TGenerateInfo>()) {
    std::memset(info_.get(), 0, sizeof(TGenerateInfo));
}

RecordImage::~RecordImage() = default;

char* RecordImage::NewString(std::string_view text) {
    if (text.empty()) {
        return nullptr;
    }
    const std::size_t words = (8 + text.size() + 1 + 7) / 8;
    auto block = std::make_unique<std::uint64_t[]>(words);
    auto* bytes = reinterpret_cast<char*>(block.get());
    const std::int32_t header[2] = {1, static_cast<std::int32_t>(text.size())};
    std::memcpy(bytes, header, sizeof header);
    std::memcpy(bytes + 8, text.data(), text.size());
    blocks_.push_back(std::move(block));
    return bytes + 8;
}

void* RecordImage::NewArray(std::size_t count, std::size_t elementSize) {
    if (count == 0) {
        return nullptr;
    }
    const std::size_t words = (8 + count * elementSize + 7) / 8;
    auto block = std::make_unique<std::uint64_t[]>(words);
    auto* bytes = reinterpret_cast<char*>(block.get());
    const std::int32_t header[2] = {1, static_cast<std::int32_t>(count)};
    std::memcpy(bytes, header, sizeof header);
    blocks_.push_back(std::move(block));
    return bytes + 8;
}

void WriteRecord(PayloadWriter& out, const TGenerateInfo& info) {
    out.U32(sizeof(TGenerateInfo));
    out.Raw(&info, sizeof info);
    for (const std::size_t offset : kStrings) {
        out.Text(StringOf(&info, offset));
    }
    for (const auto& slot : kArrays) {
        const std::size_t count = CountOf(&info, slot.offset);
        const char* first = LoadPointer<const char*>(&info, slot.offset);
        out.U32(static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const char* element = first + i * slot.elementSize;
            out.Raw(element, slot.elementSize);
            for (const std::size_t offset : slot.strings) {
                out.Text(StringOf(element, offset));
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
    for (const std::size_t offset : kStrings) {
        StorePointer(&info, offset, image.NewString(in.Text()));
    }
    image.arrays.clear();
    for (const auto& slot : kArrays) {
        const std::size_t count = in.U32();
        char* first = static_cast<char*>(image.NewArray(count, slot.elementSize));
        for (std::size_t i = 0; i < count; ++i) {
            char* element = first + i * slot.elementSize;
            in.Raw(element, slot.elementSize);
            for (const std::size_t offset : slot.strings) {
                StorePointer(element, offset, image.NewString(in.Text()));
            }
        }
        StorePointer(&info, slot.offset, first);
        image.arrays.push_back(first);
    }
}

void WriteRecordResult(PayloadWriter& out, RecordImage& image) {
    const TGenerateInfo& info = image.Info();
    out.Raw(&info, sizeof info);
    for (std::size_t s = 0; s < std::size(kArrays); ++s) {
        const auto& slot = kArrays[s];
        const void* first = s < image.arrays.size() ? image.arrays[s] : nullptr;
        const std::size_t count = static_cast<std::size_t>(ZzArrayLength(first));
        out.U32(static_cast<std::uint32_t>(count));
        if (count > 0) {
            out.Raw(first, count * slot.elementSize);
        }
    }
}

void ApplyRecordResult(PayloadReader& in, TGenerateInfo& info) {
    static const std::vector<std::size_t> pointers = TopLevelPointers();
    CopyFixed(&info, in.Take(sizeof info).data(), sizeof info, pointers);
    for (const auto& slot : kArrays) {
        const std::size_t count = in.U32();
        const std::string_view elements = in.Take(count * slot.elementSize);
        char* first = LoadPointer<char*>(&info, slot.offset);
        if (count != CountOf(&info, slot.offset)) {
            continue;  // not the program's array any more: leave it untouched
        }
        for (std::size_t i = 0; i < count; ++i) {
            CopyFixed(first + i * slot.elementSize, elements.data() + i * slot.elementSize,
                      slot.elementSize, slot.strings);
        }
    }
}

}  // namespace zz
