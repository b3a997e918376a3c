#pragma once
// The dashboard's own style sheet and script, built into the program from
// web/dashboard/assets/ (no CDN, nothing fetched from elsewhere).
#include <string_view>
#include <vector>

namespace zz {

struct DashboardAsset {
    std::string_view name;  // "dashboard.css", served as /static/<name>
    std::string_view bytes;
};

const std::vector<DashboardAsset>& DashboardAssets();

}  // namespace zz
