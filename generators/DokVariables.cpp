/*
 * Writes the fields of a TExDok and of a TJobInfo into a script variable set by walking byte
 * offsets. Each record part pairs a field table with its offset inside its container. Sections
 * lists, for the three sections, the parts of the header and of each position, and
 * ExportDokVariables walks them in that order, reaching each positions array through its pointer.
 * ExportRecord does the work for both entry points: one variable per field of a table, with its
 * text from FieldText.
 */
#include "generators/DokVariables.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "documents/DokFormats.h"
#include "documents/DokKlasa.h"
#include "documents/FieldKinds.h"
#include "documents/RecordFields.h"

namespace zz {

namespace {

// A record, or a record nested in another one, exported under its own
// sub-prefix.
struct RecordPart {
    const char* prefix;
    const RecordDef& def;
    // Added to the container's address to find the record, so 0 means the container itself.
    std::size_t offset;  // of the record within its container
};

// A section of TExDok: its header parts, then its positions with theirs.
struct Section {
    const char* header;    // "Oew_"
    std::size_t headerAt;  // offset of the header in TExDok
    std::vector<RecordPart> headerParts;
    const char* positions;  // "Roz_"
    // The field at this offset holds a pointer to the first position, not the positions
    // themselves.
    std::size_t arrayAt;    // offset of the array pointer in TExDok
    std::size_t elementSize;
    std::vector<RecordPart> positionParts;
};

const std::vector<Section>& Sections() {
    static const std::vector<Section> sections = {
        {"Oew_",
         offsetof(TExDok, Oew),
         {{"Kon_", kExKon, offsetof(TExOew, Odbiorca)}, {"", kExOew, 0}},
         "Roz_",
         offsetof(TExDok, Roz),
         sizeof(TExRoz),
         {{"Art_", kExArt, offsetof(TExRoz, Art)}, {"", kExRoz, 0}}},
        {"Dza_",
         offsetof(TExDok, Dza),
         {{"", kExDza, 0}, {"KonEx_", kExKonEx, offsetof(TExDza, Dostawca)}},
         "Dzp_",
         offsetof(TExDok, Dzp),
         sizeof(TExDzp),
         {{"", kExDzp, 0}, {"Art_", kExArt, offsetof(TExDzp, Art)}}},
        // Offer positions carry their article, but scripts never got it.
        {"Ofe_",
         offsetof(TExDok, Ofe),
         {{"", kExOfe, 0}, {"Kon_", kExKon, offsetof(TExOfe, Odbiorca)}},
         "Ofp_",
         offsetof(TExDok, Ofp),
         sizeof(TExOfp),
         {{"", kExOfp, 0}}},
    };
    return sections;
}

void ExportRecord(TScriptVariables& set, const std::string& prefix, const RecordDef& def,
                  const void* record) {
    for (const auto& field : def.fields) {
        SetScriptVariable(set, prefix, field.name, FieldText(field, record));
    }
}

void ExportParts(TScriptVariables& set, const std::string& prefix,
                 const std::vector<RecordPart>& parts, const unsigned char* container) {
    for (const auto& part : parts) {
        ExportRecord(set, prefix + part.prefix, part.def, container + part.offset);
    }
}

// The firm data and contractor of TJobInfo, in the order of the variables.
const FieldDef kJobInfoFields[] = {
    {"FrmLogo", offsetof(TJobInfo, FrmLogo), FieldKind::Text, 128, "", ReadAs::Text},
    {"FrmNazwa", offsetof(TJobInfo, FrmNazwa), FieldKind::Text, 128, "", ReadAs::Text},
    {"FrmAdres", offsetof(TJobInfo, FrmAdres), FieldKind::Text, 128, "", ReadAs::Text},
    {"FrmIdent", offsetof(TJobInfo, FrmIdent), FieldKind::Text, 128, "", ReadAs::Text},
    {"FrmMiejsc", offsetof(TJobInfo, FrmMiejsc), FieldKind::Text, 128, "", ReadAs::Text},
    {"FrmKod", offsetof(TJobInfo, FrmKod), FieldKind::Text, 128, "", ReadAs::Text},
    {"FrmUlica", offsetof(TJobInfo, FrmUlica), FieldKind::Text, 128, "", ReadAs::Text},
    {"KonLogo", offsetof(TJobInfo, KonLogo), FieldKind::Text, 10, "", ReadAs::Text},
    {"KonNazwa", offsetof(TJobInfo, KonNazwa), FieldKind::Text, 50, "", ReadAs::Text},
    {"FrmKonto", offsetof(TJobInfo, FrmKonto), FieldKind::Text, 128, "", ReadAs::Text},
};

const RecordDef kJobInfoVariables{"TJobInfo", sizeof(TJobInfo), kJobInfoFields};

}  // namespace

void ExportDokVariables(TScriptVariables& set, const std::string& prefix, const TExDok& dok) {
    // Lives until the function returns, so every text below is formatted inside the scope.
    [[maybe_unused]] DokFormatScope scope;
    SetScriptVariable(set, prefix, "DokKlasa", std::string(1, KlasaLetter(dok.DokKlasa)));
    SetScriptVariable(set, prefix, "BtoN", dok.BtoN != 0 ? "1" : "0");
    // All offsets in the section table count bytes from the start of dok.
    const auto* base = reinterpret_cast<const unsigned char*>(&dok);
    for (const auto& section : Sections()) {
        ExportParts(set, prefix + section.header, section.headerParts, base + section.headerAt);

        const unsigned char* first;
        // The pointer is copied out of the raw bytes with memcpy, and the position count is taken
        // from ZzArrayLength.
        std::memcpy(&first, base + section.arrayAt, sizeof first);
        const auto count = static_cast<std::size_t>(ZzArrayLength(first));
        SetScriptVariable(set, prefix, std::string(section.positions) + "Length",
                          FormatDokInt(static_cast<std::int64_t>(count)));
        for (std::size_t i = 0; i < count; ++i) {
            const std::string itemPrefix =
                prefix + section.positions + FormatDokInt(static_cast<std::int64_t>(i)) + "_";
            ExportParts(set, itemPrefix, section.positionParts, first + i * section.elementSize);
        }
    }
}

void ExportJobInfoVariables(TScriptVariables& set, const std::string& prefix,
                            const TJobInfo& info) {
    // The same walk as for a record part, over the TJobInfo table above with no sub-prefix.
    ExportRecord(set, prefix, kJobInfoVariables, &info);
}

}  // namespace zz
