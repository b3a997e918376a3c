#pragma once
// What the partner's server answered to one delivery, the evidence that it
// took the documents: its final reply to the end of the transfer and, for
// FTP, the size it reports for what it stored. The senders fill it; where it
// is kept is not their business.
#include <cstdint>
#include <optional>
#include <string>

namespace zz {

struct DeliveryReceipt {
    // The final reply with its code ("250 2.0.0 Ok: queued as 4BX1"); for
    // several files the replies of each transfer, joined by "; ".
    std::string reply;
    // FTP: the sizes read back with SIZE, summed; none when the server does
    // not answer SIZE.
    std::optional<std::int64_t> remoteSize;
};

}  // namespace zz
