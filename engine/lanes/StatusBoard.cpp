/*
 * Keeps the job being generated and the jobs being delivered under one lock. Each begin or end
 * updates them and redraws the window's status text through Text.
 */
#include "engine/lanes/StatusBoard.h"

#include "base/EventLog.h"

namespace zz {

std::string StatusBoard::Text(std::optional<int> generating, const std::set<int>& delivering) {
    std::string documents;  // what is sent, after the verb
    for (const int jobId : delivering) {
        // The singular form is used for one job and the plural otherwise: {12, 15} gives
        // "dokumenty zadań nr 12, 15".
        documents += documents.empty() ? (delivering.size() == 1 ? "dokumenty zadania nr "
                                                                 : "dokumenty zadań nr ")
                                       : ", ";
        documents += std::to_string(jobId);
    }
    if (!generating) {
        return documents.empty() ? std::string() : "Wysyłam " + documents;
    }
    const std::string making = "Wykonuję zadanie nr " + std::to_string(*generating);
    // Generating 13 while delivering {12} gives "Wykonuję zadanie nr 13; wysyłam dokumenty zadania
    // nr 12".
    return documents.empty() ? making : making + "; wysyłam " + documents;
}

void StatusBoard::GenerationBegins(int jobId) {
    std::lock_guard guard(lock_);
    generating_ = jobId;
    Show();
}

void StatusBoard::GenerationEnds() {
    std::lock_guard guard(lock_);
    generating_.reset();
    Show();
}

void StatusBoard::DeliveryBegins(int jobId) {
    std::lock_guard guard(lock_);
    delivering_.insert(jobId);
    Show();
}

void StatusBoard::DeliveryEnds(int jobId) {
    std::lock_guard guard(lock_);
    delivering_.erase(jobId);
    Show();
}

void StatusBoard::Show() const {
    const std::string text = Text(generating_, delivering_);
    // With nothing under way, the last text is left as it is.
    if (!text.empty()) {
        SetStatusText(text);
    }
}

}  // namespace zz
