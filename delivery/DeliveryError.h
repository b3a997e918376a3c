#pragma once
// A failed delivery with its kind: transient when the same delivery may well
// succeed later (no connection, a broken connection, a 4xx reply of the
// server), permanent otherwise (5xx, refused login, TLS). The message stays
// the Polish text the operator reads.
#include <string>

#include "base/Error.h"

namespace zz {

class DeliveryError : public Error {
public:
    DeliveryError(const std::string& message, bool transient)
        : Error(message), transient_(transient) {}

    bool Transient() const { return transient_; }

private:
    bool transient_;
};

}  // namespace zz
