#pragma once
// Bounds on what one generator run may put into the server's log. A line is
// cut to kMaxLogLineChars characters with a marker; a run adds at most
// kMaxLogLinesPerRun lines, then one line telling how many were dropped. The
// in-memory log empties itself when it outgrows its row limit, so one chatty
// script must not wipe what came before it.
#include <cstddef>
#include <string>
#include <string_view>

#include "generators/GeneratorLog.h"

namespace zz {

inline constexpr std::size_t kMaxLogLineChars = 2000;
inline constexpr std::size_t kMaxLogSourceChars = 100;
inline constexpr std::size_t kMaxLogLinesPerRun = 1000;
inline constexpr std::string_view kLogCutMarker = " [obcięto]";

// The text itself when it has at most maxChars (Windows-1250) characters,
// else its first maxChars characters followed by kLogCutMarker.
std::string CutLogText(std::string_view text, std::size_t maxChars = kMaxLogLineChars);

// Passes lines on to target within the bounds above.
class BoundedLog final : public IGeneratorLog {
public:
    // who names the generator in the line about dropped lines.
    BoundedLog(IGeneratorLog& target, std::string who);

    void Add(const std::string& message, char kind) override;
    void Error(const std::string& source, const std::string& message) override;

    // Adds the line about dropped lines, when there were any; once.
    void Finish();

private:
    bool Admit();

    IGeneratorLog& target_;
    std::string who_;
    std::size_t passed_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace zz
