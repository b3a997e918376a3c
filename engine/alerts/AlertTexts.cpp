/*
 * Builds the subject and body of each alert mail. Subjects carry the program caption, a heading
 * word and the incident name. Bodies list the failures one paragraph each, with CRLF line ends.
 */
#include "engine/alerts/AlertTexts.h"

#include "base/AppTitle.h"

namespace zz {
namespace {

// E.g. Subject("Awaria", key) gives "[", the caption, "] Awaria: ", then the incident name.
std::string Subject(const std::string& what, const IncidentKey& key) {
    return "[" + ProgramCaption() + "] " + what + ": " + IncidentName(key);
}

// One paragraph per failure: the job, its contractor, document and
// destination, then the error text.
std::string Failures(const std::vector<AlertFailure>& failures, int unlisted = 0) {
    std::string text;
    for (const AlertFailure& failure : failures) {
        text += failure.when + ": ";
        // jobId 0 stands for no job in particular, so the job line is left out and only the time
        // and error remain.
        if (failure.jobId != 0) {
            text += "zadanie nr=[" + std::to_string(failure.jobId) + "], kontrahent=[" +
                    std::to_string(failure.kon) + "], dokument=[" + failure.dokument + "]";
            if (!failure.destination.empty()) {
                text += ", miejsce docelowe=[" + failure.destination + "]";
            }
            // The error then goes on an indented second line of the same paragraph.
            text += "\r\n  ";
        }
        text += "Błąd: " + failure.error + "\r\n";
    }
    // Failures beyond the listed ones appear only as a count; e.g. unlisted 5 adds one line naming
    // 5 further errors.
    if (unlisted > 0) {
        text += "oraz " + std::to_string(unlisted) + " kolejnych błędów\r\n";
    }
    return text;
}

}  // namespace

AlertMail OpeningMail(const IncidentKey& key, const AlertFailure& failure) {
    return {Subject("Awaria", key), "Awaria: " + IncidentName(key) + ".\r\nNie powiodło się:\r\n" +
                                        Failures({failure}) +
                                        "\r\nKolejne błędy zostaną zebrane w następnym "
                                        "powiadomieniu; koniec awarii zostanie zgłoszony.\r\n"};
}

AlertMail FurtherFailuresMail(const IncidentKey& key, const std::string& since,
                              const std::vector<AlertFailure>& failures, int unlisted) {
    return {Subject("Awaria trwa", key), "Awaria trwa od " + since + ": " + IncidentName(key) +
                                             ".\r\nKolejne błędy:\r\n" +
                                             Failures(failures, unlisted)};
}

AlertMail ClosingMail(const IncidentKey& key, const std::string& since, int failures,
                      const AlertFailure& what, const std::vector<AlertFailure>& untold,
                      int unlisted) {
    std::string body = "Koniec awarii: " + IncidentName(key) + ".\r\nAwaria trwała od " + since +
                       " do " + what.when + ", nieudanych prób: " + std::to_string(failures) +
                       ".\r\n";
    // A closing for no job in particular (jobId 0) names no first successful job.
    if (what.jobId != 0) {
        body += "Pierwsze udane: zadanie nr=[" + std::to_string(what.jobId) + "], kontrahent=[" +
                std::to_string(what.kon) + "], dokument=[" + what.dokument + "]\r\n";
    }
    // Failures collected but not yet sent by Due are reported here, because once the incident
    // closes no further-failures mail comes for them.
    if (!untold.empty()) {
        body += "\r\nBłędy od ostatniego powiadomienia:\r\n" + Failures(untold, unlisted);
    }
    return {Subject("Koniec awarii", key), body};
}

}  // namespace zz
