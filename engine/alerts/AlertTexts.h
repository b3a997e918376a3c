#pragma once
// The Polish texts of the alert mails.
#include <string>
#include <vector>

#include "engine/alerts/AlertBook.h"

namespace zz {

AlertMail OpeningMail(const IncidentKey& key, const AlertFailure& failure);
// unlisted: failures beyond those listed, only counted.
AlertMail FurtherFailuresMail(const IncidentKey& key, const std::string& since,
                              const std::vector<AlertFailure>& failures, int unlisted);
AlertMail ClosingMail(const IncidentKey& key, const std::string& since, int failures,
                      const AlertFailure& what, const std::vector<AlertFailure>& untold,
                      int unlisted);

}  // namespace zz
