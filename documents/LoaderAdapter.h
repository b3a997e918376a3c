#pragma once
// The adapter a loader reads through: the caller's, whose unit of work the
// load joins, or one of the loader's own.
#include <memory>
#include <string>

namespace zz {

class TDbAdapter;

// shared when it is given; else a new adapter on the configured database,
// kept in own and connected here. Throws zz::Error(failure) when it cannot
// connect (the adapter has logged why).
TDbAdapter& LoaderAdapter(TDbAdapter* shared, std::unique_ptr<TDbAdapter>& own,
                          const std::string& failure);

}  // namespace zz
