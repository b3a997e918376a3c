#include <cstdio>

#include "engine/WakeUpEvent.h"
#include "programs/zavuzada-server/Admin.h"

namespace zz {

int WakeCommand() {
    WakeUpEvent event(WakeUpEvent::Name());
    if (!event.Shared()) {
        // Another user's semaphore of the same name is left alone: the
        // server is woken by its poll and the database's event instead.
        std::fprintf(stderr, "Nie można obudzić serwera: zdarzenie %s jest niedostępne (%s)\n",
                     WakeUpEvent::Name().c_str(), event.Problem().c_str());
        return 1;
    }
    event.Post();
    return 0;
}

}  // namespace zz
