/*
 * Counts generator children started in one process-wide atomic counter, which any thread may
 * increment and read.
 */
#include "generators/GeneratorChildren.h"

#include <atomic>

namespace zz {
namespace {

std::atomic<std::uint64_t> g_started{0};

}  // namespace

std::uint64_t GeneratorChildrenStarted() {
    return g_started.load();
}

void CountGeneratorChild() {
    ++g_started;
}

}  // namespace zz
