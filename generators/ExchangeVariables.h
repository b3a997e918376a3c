#pragma once
// The ZEFO exchange variables: the document, its customer, the warehouse and
// the database, as a script hands them on to the exchange system.
#include <string>

#include "generators/GeneratorEnvironment.h"
#include "generators/ScriptVariables.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

// Header texts of a document, Windows-1250 bytes.
struct TZEFOHeaderInfo {
    std::string Dokument;
    std::string DokZewn;
    std::string Data;
    std::string Termin;
    std::string Sposob;
    std::string KonId;
    std::string Uwagi;
};

class TExportZEFO4EX {
public:
    // Keeps the variable set (not owned) and copies the record.
    TExportZEFO4EX(TScriptVariables& variables, const TGenerateInfo& info,
                   const GeneratorEnvironment& environment);

    // Adds ZEFO_FILEFROMVANT .. KON_NIP in order; the first failure stops it,
    // leaving what was added. Throws zz::Error.
    void SetExchangeVariables();

    TZEFOHeaderInfo GetHeaderInfo() const;

    // Symbol and warehouse symbol (SEL) of a loaded document: the first
    // section holding one, trimmed. Windows-1250 bytes.
    static std::string GetDokumentSymbol(const TExDok& dok);
    static std::string GetMagazynSymbol(const TExDok& dok);
    // The customer of a class D, E or N document.
    static TExKon GetOdbiorca(const TExDok& dok);

private:
    TScriptVariables& variables_;
    TGenerateInfo info_;
    GeneratorEnvironment environment_;
};

}  // namespace zz
