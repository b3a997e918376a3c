/*
 * Appends variables without checking for duplicates, so a name may appear twice; the linear lookup
 * returns the first one added.
 */
#include "generators/ScriptVariables.h"

namespace zz {

void SetScriptVariable(TScriptVariables& set, const std::string& prefix, const std::string& name,
                       const std::string& value) {
    set.push_back({prefix + name, value});
}

const std::string* FindScriptVariable(const TScriptVariables& set, const std::string& name) {
    for (const auto& variable : set) {
        if (variable.name == name) {
            return &variable.value;
        }
    }
    return nullptr;
}

}  // namespace zz
