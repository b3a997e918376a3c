#pragma once
// Raw data compiled into the program (the schema scripts of db/patches),
// listed in ascending order of their names. Bytes are kept exactly as in the
// files: Windows-1250, CR LF, no terminating zero.
#include <string_view>
#include <vector>

namespace zz {

struct EmbeddedResource {
    std::string_view name;  // file name without extension, e.g. "PATCH_001"
    std::string_view data;
};

const std::vector<EmbeddedResource>& EmbeddedResources();

}  // namespace zz
