#pragma once
// The placeholders of a module's e-mail subject and text.
#include <string>

#include "sdk/zavuzada_plugin.h"

namespace zz {

// The document's date as the mail text shows it: "dd.mm.yyyy" (the Polish
// short date form; fixed, it never follows the machine's locale).
// Days since 1899-12-30; 0 gives "30.12.1899".
std::string FormatMailDate(double days);

// The symbol and date for <DOKSYMBOL> and <DOKDATA>: from the header of the
// document's own class (Oew for D and E, Dza for L, Ofe for N).
struct DocumentStamp {
    std::string symbol;  // UTF-8
    double date = 0;
};
DocumentStamp DocumentStampOf(const TExDok& dok);

// Replaces the eleven placeholders one after another in a fixed order, each
// in every occurrence and in any letter case, each on the result of the one
// before: a value holding a later placeholder gets it filled too.
std::string ReplacePlaceholders(const std::string& text, const TGenerateInfo& info);

// Every occurrence of pattern (ASCII letters compared without case) from left
// to right; the inserted value is not searched again.
std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& pattern,
                                 const std::string& value);

}  // namespace zz
