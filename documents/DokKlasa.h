#pragma once
// Document classes: the class of a document type and the class as data.
#include <cstdint>

namespace zz {

enum class DokKlasa : std::uint8_t { D = 1, E = 2, L = 3, N = 4 };

struct DokKlasaInfo {
    char letter;
    std::uint8_t code;
    const char* headerTable;
    const char* positionTable;
    const char* contractorTable;
};

// The four classes, in code order.
extern const DokKlasaInfo kDokKlasy[4];

// Letter D, E, L or N -> code 1..4 and back; anything else (a lower-case
// letter too) throws "Nieznana klasa dokumentu".
std::uint8_t KlasaCode(char letter);
char KlasaLetter(int code);
const DokKlasaInfo& KlasaInfo(int code);

}  // namespace zz
