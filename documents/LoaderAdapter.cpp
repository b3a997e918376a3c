/*
 * Hands a loader either the caller's adapter, left as it is, or a new adapter on
 * ConfiguredDatabase() that lives in the caller's own pointer.
 */
#include "documents/LoaderAdapter.h"

#include "base/Error.h"
#include "config/CfgValues.h"
#include "db/DbAdapter.h"

namespace zz {

TDbAdapter& LoaderAdapter(TDbAdapter* shared, std::unique_ptr<TDbAdapter>& own,
                          const std::string& failure) {
    if (shared != nullptr) {
        return *shared;
    }
    own = std::make_unique<TDbAdapter>(ConfiguredDatabase());
    if (!own->Connect()) {
        throw Error(failure);
    }
    return *own;
}

}  // namespace zz
