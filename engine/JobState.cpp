#include "engine/JobState.h"

#include <array>

namespace zz {

namespace {
constexpr std::array<const char*, 4> kStateTexts = {"ejsIdle", "ejsDone", "ejsSent", "ejsError"};
}

std::string JobStateText(JobState state) {
    return state < kStateTexts.size() ? kStateTexts[state] : "";
}

std::optional<JobState> JobStateFromText(const std::string& text) {
    // ejsError is never read back from a row: a job found in it is not taken up.
    for (std::uint8_t s = ejsIdle; s <= ejsSent; ++s) {
        if (text == kStateTexts[s]) {
            return static_cast<JobState>(s);
        }
    }
    return std::nullopt;
}

}  // namespace zz
