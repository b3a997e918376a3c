#pragma once
// The document and job information as script variables: every field of the
// records, named prefix + field name, in the order of the record tables.
#include <string>

#include "generators/ScriptVariables.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

// ExDok_DokKlasa, ExDok_BtoN, then all three sections with their positions,
// whatever the class (sections of other classes give empty texts, zeros and
// 1899.12.30). A class code outside 1..4 fails with "Nieznana klasa
// dokumentu".
void ExportDokVariables(TScriptVariables& set, const std::string& prefix, const TExDok& dok);

// The firm data and the module contractor's name of the job information.
void ExportJobInfoVariables(TScriptVariables& set, const std::string& prefix, const TJobInfo& info);

}  // namespace zz
