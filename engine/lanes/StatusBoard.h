#pragma once
// The window's status text while one job is generated and others are
// delivered beside it: "Wykonuję zadanie nr 13", "Wysyłam dokumenty zadania
// nr 12", "Wysyłam dokumenty zadań nr 12, 15", or both parts joined by "; ".
// When the last work ends, the text stays until the worker sets the next.
// Thread-safe.
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace zz {

class StatusBoard {
public:
    void GenerationBegins(int jobId);
    void GenerationEnds();
    void DeliveryBegins(int jobId);
    void DeliveryEnds(int jobId);

    // The text for the work under way; empty for none.
    static std::string Text(std::optional<int> generating, const std::set<int>& delivering);

private:
    // Under lock_: sets the status text unless nothing is under way.
    void Show() const;

    std::mutex lock_;
    std::optional<int> generating_;
    std::set<int> delivering_;
};

}  // namespace zz
