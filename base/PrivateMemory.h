#pragma once
// The server's memory holds the database and mail passwords, and its
// environment may hold more: no other process of the same user, a generator
// child among them, may read either through /proc (mem, environ, maps) or
// attach to it, and no core dump carries them. Children started with exec
// are ordinary processes again.
namespace zz {

// prctl(PR_SET_DUMPABLE, 0); call first in main. Returns false when refused.
bool KeepMemoryPrivate();

}  // namespace zz
