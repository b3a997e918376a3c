/*
 * Maps a step's outcome to the alert incident it concerns, and names incidents for the alert text.
 * A lost database is blamed first, whatever the step. Otherwise the step picks the kind: a load
 * names the database, a generation names its generator, and a delivery names either the global
 * account or the module.
 */
#include "engine/alerts/Incident.h"

namespace zz {

std::string IncidentName(const IncidentKey& key) {
    switch (key.kind) {
        case IncidentKind::Module:
            return "moduł nr=[" + key.name + "]";
        case IncidentKind::GlobalAccount:
            return "globalne konto SMTP [" + key.name + "]";
        case IncidentKind::Database:
            return "baza danych";
        case IncidentKind::Generator:
            return "generator [" + key.name + "]";
    }
    // Reached only for a kind value outside the enumerators; the bare name is returned.
    return key.name;
}

std::optional<IncidentKey> IncidentOf(const JobOutcome& outcome) {
    // Checked before the step, so a delivery whose record failed for lack of the database blames
    // the database, not the destination.
    if (outcome.lostDatabase) {
        return IncidentKey{IncidentKind::Database, ""};
    }
    switch (outcome.step) {
        case JobStep::Load:
            // A load that fails on the job's own data says nothing about the database.
            if (outcome.ok) {
                // A successful load shows that the database answered, so it reports the database
                // incident, which a success ends.
                return IncidentKey{IncidentKind::Database, ""};
            }
            return std::nullopt;
        case JobStep::Generation:
            if (outcome.plugName.empty()) {
                return std::nullopt;
            }
            return IncidentKey{IncidentKind::Generator, outcome.plugName};
        case JobStep::Delivery:
            if (outcome.viaGlobalAccount) {
                // The global account is keyed by the lane's destination text, so each account gets
                // its own incident.
                return IncidentKey{IncidentKind::GlobalAccount, outcome.destination};
            }
            // Any other delivery is charged to its module, named by number: modId 3 gives "3",
            // shown as "moduł nr=[3]".
            return IncidentKey{IncidentKind::Module, std::to_string(outcome.modId)};
    }
    return std::nullopt;
}

}  // namespace zz
