/*
 * Clears the process's dumpable flag; prctl returns 0 on success.
 */
#include "base/PrivateMemory.h"

#include <sys/prctl.h>

namespace zz {

bool KeepMemoryPrivate() {
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace zz
