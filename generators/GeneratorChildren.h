#pragma once
// How many generator children this process has started (spawned or taken on
// from the fork server), for the operators' metrics.
#include <cstdint>

namespace zz {

std::uint64_t GeneratorChildrenStarted();
void CountGeneratorChild();

}  // namespace zz
