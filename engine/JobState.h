#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zz {

enum JobState : std::uint8_t { ejsIdle = 0, ejsDone = 1, ejsSent = 2, ejsError = 3 };

std::string JobStateText(JobState state);  // "ejsIdle" ...
// "ejsIdle", "ejsDone" and "ejsSent" map to their states; anything else gives nothing.
std::optional<JobState> JobStateFromText(const std::string& text);

}  // namespace zz
