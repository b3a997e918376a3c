#pragma once
// The ordered set of named texts handed to a PHP script as server variables.
// Names and values are Windows-1250 bytes, exactly as the script sees them.
#include <string>
#include <utility>
#include <vector>

namespace zz {

struct ScriptVariable {
    std::string name;
    std::string value;
};

using TScriptVariables = std::vector<ScriptVariable>;

// Appends prefix + name with the value (an empty prefix counts as none).
void SetScriptVariable(TScriptVariables& set, const std::string& prefix, const std::string& name,
                       const std::string& value);

// The value of the first variable of that name, or nullptr.
const std::string* FindScriptVariable(const TScriptVariables& set, const std::string& name);

}  // namespace zz
