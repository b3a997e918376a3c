// zavuzada-server --install-schema
#include "base/MessageBoxes.h"
#include "config/Config.h"
#include "db/schema/ResPatches.h"
#include "programs/zavuzada-server/Admin.h"
#include "programs/zavuzada-server/LogBoxes.h"

namespace zz {

int InstallSchemaCommand() {
    LogBoxes boxes;
    // While the patches run, their boxes become log rows, questions are answered No, and errors
    // are counted; the hook is removed before boxes goes out of scope.
    SetMessageBoxes(&boxes);
    const ConfigValues config = AppConfig().Values();
    const bool listed =
        InstallPatches(config.databaseip, config.databaseloc, config.login, config.pass);
    SetMessageBoxes(nullptr);
    // Success needs both the result of InstallPatches and not one error box.
    return listed && boxes.Errors() == 0 ? 0 : 1;
}

}  // namespace zz
