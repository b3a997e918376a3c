#pragma once
// What an alert is about: a routing module whose own server fails, the global
// SMTP account, the database or a generator. One incident lasts from the
// first failure of what fails to its first success after it.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/facts/JobOutcome.h"

namespace zz {

enum class IncidentKind { Module, GlobalAccount, Database, Generator };

struct IncidentKey {
    IncidentKind kind = IncidentKind::Database;
    std::string name;  // MODID, the account's destination, the generator's name

    auto operator<=>(const IncidentKey&) const = default;
};

// "moduł nr=[3]", "globalne konto SMTP [smtp u@host:25]", "baza danych",
// "generator [abc.php]".
std::string IncidentName(const IncidentKey& key);

// The incident a step's outcome tells about (a failure opens or continues
// it, a success ends it); none when it tells about none (a job whose own
// data fail its load).
std::optional<IncidentKey> IncidentOf(const JobOutcome& outcome);

// One failed step as the alert names it.
struct AlertFailure {
    int jobId = 0;  // 0: no job (the database failed a worker's cycle)
    std::int64_t kon = 0;
    std::string dokument;
    std::string destination;
    std::string error;
    std::string when;  // local time stamp
};

}  // namespace zz
