#pragma once
// Text inside the program is UTF-8; the database, config.ini, generated files,
// plugin records, PHP variables, DBF and mail carry Windows-1250 bytes.
// These two functions are the only crossing point and are lossless for all
// 256 byte values (the five undefined bytes map to the matching C1 code points).
#include <string>
#include <string_view>
#include <vector>

namespace zz {

// Windows-1250 bytes -> UTF-8.
std::string FromCp1250(std::string_view bytes);

// UTF-8 -> Windows-1250 bytes. Characters that have no Windows-1250 form
// become '?'. Invalid UTF-8 bytes are taken as Windows-1250 bytes unchanged.
std::string ToCp1250(std::string_view utf8);

// Length in Windows-1250 characters (bytes of the converted text).
std::size_t Cp1250Length(std::string_view utf8);

// The first n Windows-1250 characters of a UTF-8 text, as UTF-8.
std::string Cp1250Left(std::string_view utf8, std::size_t n);

// Cuts a UTF-8 text into pieces of n Windows-1250 characters (the last piece
// may be shorter); an empty text gives no piece. n of 0 is taken as 1.
std::vector<std::string> Cp1250Split(std::string_view utf8, std::size_t n);

// Upper case of the letters that Windows-1250 carries (ASCII and the Central
// European letters); every other character stays as it is.
std::string UpperCase(std::string_view utf8);

// Trims characters with codes up to 32 on both sides.
std::string Trim(std::string_view text);
std::string TrimRight(std::string_view text);

}  // namespace zz
