#pragma once
// Brings the host database's schema up to date with the embedded scripts
// PATCH_001..PATCH_013. Each script runs once per database; the record lives
// in the host's shared table PATCHES under MODUL "ZAVUZADA". Reports only
// through message boxes (app/core/MessageBoxes.h), never the event log.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/DbSettings.h"
#include "db/schema/EmbeddedResources.h"

namespace zz {

class FbConnection;

// Opens a connection of its own to address:location and runs every patch
// resource not yet recorded, in ascending order. False when a value is
// missing ("ERR"), the connection fails, or something fails outside a single
// patch; true once the list was gone through (single patches may have failed).
bool InstallPatches(const std::string& address, const std::string& location,
                    const std::string& login, const std::string& password);
// The same over another list of resources (tests, tools).
bool InstallPatches(const std::string& address, const std::string& location,
                    const std::string& login, const std::string& password,
                    const std::vector<EmbeddedResource>& resources);

// The operations on one patch, over InstallPatches' connection.
class TResPatches {
public:
    TResPatches(FbConnection& connection, DbSettings database)
        : connection_(connection), database_(std::move(database)) {}

    // True when PATCHES records the patch, and also when PATCHES cannot be read.
    bool IsPatchDone(int number);
    // Runs the script; false (after the error box) when it cannot be split or
    // a statement fails. Patch 1 first announces the installation and sets
    // the MAT_CFG parameter ZAVUZADA to "T" (a failure there is thrown).
    bool RunPatch(int number, std::string_view script);
    // Records the patch as done with today's date, committing retaining.
    void MarkPatchDone(int number);

private:
    FbConnection& connection_;
    DbSettings database_;  // for the MAT_CFG parameter, written by an adapter of its own
};

// The box text of the first installation.
extern const char* const kFirstInstallText;

}  // namespace zz
