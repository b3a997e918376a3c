/*
 * A text[N] field is a length byte followed by up to N Windows-1250 bytes. DokStorage hands out
 * zero-filled heap blocks that carry an 8-byte header of reference count and length in front of
 * the pointer returned. It keeps each block until Clear or its own destruction.
 */
#include "documents/FieldKinds.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Error.h"

namespace zz {

void SetText(unsigned char* field, std::size_t capacity, std::string_view cp1250) {
    // The length is limited by the capacity and by 255, the most one byte holds: with capacity 10,
    // "ABCDEFGHIJKL" stores 10 and "ABCDEFGHIJ".
    const std::size_t length = std::min({cp1250.size(), capacity, std::size_t{255}});
    // The field spans capacity + 1 bytes, length byte included. Zeroing all of them leaves no old
    // characters behind a shorter text.
    std::memset(field, 0, capacity + 1);
    field[0] = static_cast<unsigned char>(length);
    std::memcpy(field + 1, cp1250.data(), length);
}

std::string_view TextOf(const unsigned char* field, std::size_t capacity) {
    const std::size_t length = std::min<std::size_t>(field[0], capacity);
    return {reinterpret_cast<const char*>(field + 1), length};
}

namespace {
constexpr std::size_t kHeader = 2 * sizeof(std::int32_t);  // reference count, length
}

void* DokStorage::NewBlock(std::int32_t length, std::size_t bytes) {
    // operator new[] aligns to at least 16 bytes, so the data after the
    // 8-byte header is aligned for doubles.
    auto block = std::make_unique<std::byte[]>(kHeader + bytes);  // zero-filled
    const std::int32_t header[2] = {1, length};
    std::memcpy(block.get(), header, kHeader);
    void* data = block.get() + kHeader;
    blocks_.push_back(std::move(block));
    return data;
}

char* DokStorage::NewString(std::string_view cp1250) {
    if (cp1250.empty()) {
        return nullptr;
    }
    if (cp1250.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 16)) {
        throw Error("Tekst za długi dla pola rekordu");
    }
    auto* data =
        static_cast<char*>(NewBlock(static_cast<std::int32_t>(cp1250.size()), cp1250.size() + 1));
    std::memcpy(data, cp1250.data(), cp1250.size());
    return data;
}

void* DokStorage::NewArray(std::size_t count, std::size_t elemSize) {
    if (count == 0) {
        return nullptr;
    }
    // The check keeps both count and count * elemSize inside int32. The header stores the element
    // count, not the byte size.
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) / elemSize) {
        throw Error("Za dużo pozycji dokumentu");
    }
    return NewBlock(static_cast<std::int32_t>(count), count * elemSize);
}

}  // namespace zz
