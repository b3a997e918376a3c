#pragma once
// The field kinds of the plugin records: text[N], string and array, and the
// storage that owns what string and array fields point to.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "sdk/zavuzada_plugin.h"

namespace zz {

// text[N]: stores the first `capacity` bytes of a Windows-1250 text as length
// byte + characters and zeroes the rest of the field.
void SetText(unsigned char* field, std::size_t capacity, std::string_view cp1250);
template <std::size_t M>
void SetText(unsigned char (&field)[M], std::string_view cp1250) {
    SetText(field, M - 1, cp1250);
}

// The Windows-1250 bytes held in a text[N] field (a length byte above the
// capacity is clamped).
std::string_view TextOf(const unsigned char* field, std::size_t capacity);
template <std::size_t M>
std::string_view TextOf(const unsigned char (&field)[M]) {
    return TextOf(field, M - 1);
}

// string: the Windows-1250 bytes of a string field (empty for NULL).
inline std::string_view StringOf(const char* s) {
    return s ? std::string_view(s, static_cast<std::size_t>(ZzStringLength(s)))
             : std::string_view();
}

// array: the elements of an array field (empty for NULL).
template <class T>
std::span<T> ArrayOf(T* first) {
    return first ? std::span<T>(first, static_cast<std::size_t>(ZzArrayLength(first)))
                 : std::span<T>();
}

// Owns the blocks behind string and array fields. Each block carries the
// reference count and the length in the 8 bytes before its first element;
// blocks never move, so records may point into a storage that is moved.
class DokStorage {
public:
    DokStorage() = default;
    DokStorage(DokStorage&&) noexcept = default;
    DokStorage& operator=(DokStorage&&) noexcept = default;
    DokStorage(const DokStorage&) = delete;
    DokStorage& operator=(const DokStorage&) = delete;

    // A zero-terminated copy of the bytes, or nullptr for the empty text.
    char* NewString(std::string_view cp1250);
    // count zeroed elements of elemSize bytes, or nullptr for none.
    void* NewArray(std::size_t count, std::size_t elemSize);
    template <class T>
    T* NewArray(std::size_t count) {
        return static_cast<T*>(NewArray(count, sizeof(T)));
    }

    void Clear() { blocks_.clear(); }
    std::size_t BlockCount() const { return blocks_.size(); }

private:
    void* NewBlock(std::int32_t length, std::size_t bytes);
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
};

}  // namespace zz
