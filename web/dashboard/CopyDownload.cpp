// The kept copy of a delivery, as it went to the partner: the mail's whole
// MIME text, or the files uploaded by FTP one by one. Checked against the
// SHA-256 on record before a byte is served.
#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "base/EventLog.h"
#include "engine/records/AttemptLog.h"
#include "engine/records/DeliveryArchive.h"
#include "web/dashboard/DashboardContext.h"
#include "web/dashboard/Html.h"

namespace zz {
namespace {

std::optional<std::int64_t> Number(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A name a browser may save under: the job's number and the file's name with
// anything but letters, digits, '.', '-' and '_' as '_'.
std::string SaveName(std::int64_t jobId, const std::string& file) {
    std::string name = "zadanie-" + std::to_string(jobId) + "-" + file;
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        c = plain ? c : '_';
    }
    return name;
}

}  // namespace

HttpResponse CopyDownload(DashboardContext&, const HttpRequest& request, const Viewer& viewer) {
    const auto jobId = Number(request.Query("id"));
    const auto attemptId = Number(request.Query("attempt"));
    const std::string back = jobId ? "/job?id=" + std::to_string(*jobId) : "/";
    if (!jobId || !attemptId) {
        return MessagePage(request, viewer, 404, "Nie znaleziono", "Niepoprawny adres kopii", back);
    }
    const std::vector<AttemptRecord> records = ReadJobAttempts(static_cast<int>(*jobId));
    const auto record = std::find_if(records.begin(), records.end(), [&](const AttemptRecord& r) {
        return r.attemptId == *attemptId;
    });
    if (record == records.end() || record->keptCopy.empty() || !IsKept(record->keptCopy)) {
        return MessagePage(request, viewer, 404, "Nie znaleziono",
                           "Brak zachowanej kopii tej próby wysyłki", back);
    }
    std::vector<std::string> files;
    try {
        files = CheckedKeptFiles(record->keptCopy, record->sha256);
    } catch (const std::exception& e) {
        return MessagePage(request, viewer, 409, "Błąd", e.what(), back);
    }
    // Only a file of the copy's own list is served: the name in the request
    // never reaches the file system unchecked.
    const std::string wanted = files.size() == 1 ? files.front() : request.Query("file");
    if (std::find(files.begin(), files.end(), wanted) == files.end()) {
        std::string list = "<ul class=\"files\">";
        for (const std::string& file : files) {
            list += "<li><a href=\"/job/copy?id=" + std::to_string(*jobId) +
                    "&amp;attempt=" + std::to_string(*attemptId) + "&amp;file=" + UrlValue(file) +
                    "\">" + Html(file) + "</a></li>";
        }
        return PageResponse(request, viewer, "Zachowana kopia zadania nr " + std::to_string(*jobId),
                            "", list + "</ul><p><a href=\"" + Html(back) + "\">Powrót</a></p>", "");
    }
    std::ifstream in(KeptCopyDir(record->keptCopy) + wanted, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf())) {
        return MessagePage(request, viewer, 500, "Błąd",
                           "Nie można odczytać zachowanej kopii " + record->keptCopy + wanted,
                           back);
    }
    AddLog("Panel WWW, użytkownik " + viewer.user + ": pobrano zachowaną kopię zadania JobID=[" +
               std::to_string(*jobId) + "] (" + wanted + ")",
           'L');
    HttpResponse response = HttpResponse::Text(200, bytes.str());
    response.contentType = wanted.ends_with(".eml") ? "message/rfc822" : "application/octet-stream";
    response.headers.emplace_back("Content-Disposition",
                                  "attachment; filename=\"" + SaveName(*jobId, wanted) + "\"");
    return response;
}

}  // namespace zz
