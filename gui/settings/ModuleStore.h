#pragma once
// The module list's statements on VEX_MOD, in a transaction of the list's
// own (read_committed, rec_version, nowait) apart from the page adapter's;
// every change is committed retaining at once.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/settings/ModuleRow.h"

namespace zz {

class ModuleStore {
public:
    // databaseName is "host:path", as the page's adapter composed it.
    ModuleStore(const std::string& databaseName, const std::string& user,
                const std::string& password);
    ~ModuleStore();
    ModuleStore(const ModuleStore&) = delete;
    ModuleStore& operator=(const ModuleStore&) = delete;

    // All modules with their contractor's name. All calls throw zz::Error.
    std::vector<TModuleRow> List();
    std::optional<TModuleRow> Refresh(int modid);
    // MODID 0 lets the table's trigger number the row.
    void Insert(const TModuleRow& row);
    void Update(const TModuleRow& row);
    void Delete(int modid);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zz
