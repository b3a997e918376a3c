/*
 * Maps the four class letters to codes 1..4 and to their tables, using one constant array indexed
 * by code minus one.
 */
#include "documents/DokKlasa.h"

#include "base/Error.h"

namespace zz {

const DokKlasaInfo kDokKlasy[4] = {
    {'D', 1, "MAT_OEW", "MAT_ROZ", "MAT_ODB"},
    {'E', 2, "MAT_OEW", "MAT_ROZ", "MAT_ODB"},
    {'L', 3, "MAT_DZA", "MAT_DZP", "MAT_DOS"},
    {'N', 4, "MAT_OFE", "MAT_OFP", "MAT_ODB"},
};

namespace {
const char* const kUnknownClass = "Nieznana klasa dokumentu";
}  // namespace

std::uint8_t KlasaCode(char letter) {
    for (const auto& k : kDokKlasy) {
        if (k.letter == letter) {
            return k.code;
        }
    }
    throw Error(kUnknownClass);
}

const DokKlasaInfo& KlasaInfo(int code) {
    // This check keeps the index code - 1 inside the four entries.
    if (code < 1 || code > 4) {
        throw Error(kUnknownClass);
    }
    return kDokKlasy[code - 1];
}

char KlasaLetter(int code) {
    return KlasaInfo(code).letter;
}

}  // namespace zz
