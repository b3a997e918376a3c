#pragma once
// Brings the host database's schema up to date with the embedded scripts
// PATCH_001..PATCH_013. Each script runs once per database; the record lives
// in the host's shared table PATCHES under MODUL "ZAVUZADA". Reports through
// message boxes (base/MessageBoxes.h); only a check of PATCHES that fails goes
// to the event log, where the database's reason is not lost.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/DbSettings.h"
#include "db/schema/EmbeddedResources.h"

namespace zz {

class FbConnection;

// Asked before each patch and after the first installation's box: true when
// the program is closing, which ends the installation at once.
using StopRequested = std::function<bool()>;

// Opens a connection of its own to address:location and runs every patch
// resource not yet recorded, in ascending order. False when a value is
// missing ("ERR"), the connection fails, the installation was stopped, or
// something fails outside a single patch; true once the list was gone through
// (single patches may have failed).
bool InstallPatches(const std::string& address, const std::string& location,
                    const std::string& login, const std::string& password,
                    const StopRequested& stop = {});
// The same over another list of resources (tests, tools).
bool InstallPatches(const std::string& address, const std::string& location,
                    const std::string& login, const std::string& password,
                    const std::vector<EmbeddedResource>& resources, const StopRequested& stop = {});

// The operations on one patch, over InstallPatches' connection.
class TResPatches {
public:
    TResPatches(FbConnection& connection, StopRequested stop = {})
        : connection_(connection), stop_(std::move(stop)) {}

    // True when PATCHES records the patch, and also when PATCHES cannot be
    // read (then an error line with the database's reason goes to the log).
    bool IsPatchDone(int number);
    // Runs the script; false (after the error box) when it cannot be split or
    // a statement fails. Patch 1 first announces the installation; false
    // without running it when a stop was requested meanwhile.
    bool RunPatch(int number, std::string_view script);
    // Records the patch as done with today's date, committing retaining.
    void MarkPatchDone(int number);

    bool Stopping() const { return stop_ && stop_(); }

private:
    FbConnection& connection_;
    StopRequested stop_;
};

// The box text of the first installation.
extern const char* const kFirstInstallText;

}  // namespace zz
