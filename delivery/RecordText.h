#pragma once
// Reading the text[N] fields of the plugin records as program texts.
#include <cstddef>
#include <string>

#include "base/Encoding.h"

namespace zz {

// The UTF-8 text of a text[N] field (a length byte above N is clamped to N).
template <std::size_t M>
std::string RecordText(const unsigned char (&field)[M]) {
    const std::size_t length = field[0] < M - 1 ? field[0] : M - 1;
    return FromCp1250(std::string_view(reinterpret_cast<const char*>(field + 1), length));
}

}  // namespace zz
