/*
 * Cuts log texts by Windows-1250 character count and counts one run's lines. Admitted lines go to
 * the target; dropped ones are reported once by Finish.
 */
#include "generators/child/BoundedLog.h"

#include "base/Encoding.h"

namespace zz {

std::string CutLogText(std::string_view text, std::size_t maxChars) {
    // Example: a 2500-character line with maxChars 2000 comes out as 2000 characters plus "
    // [obcięto]", so the result is longer than maxChars.
    if (Cp1250Length(text) <= maxChars) {
        return std::string(text);
    }
    return Cp1250Left(text, maxChars) + std::string(kLogCutMarker);
}

BoundedLog::BoundedLog(IGeneratorLog& target, std::string who)
    : target_(target), who_(std::move(who)) {}

bool BoundedLog::Admit() {
    if (passed_ < kMaxLogLinesPerRun) {
        ++passed_;
        return true;
    }
    ++dropped_;
    return false;
}

void BoundedLog::Add(const std::string& message, char kind) {
    if (Admit()) {
        target_.Add(CutLogText(message), kind);
    }
}

void BoundedLog::Error(const std::string& source, const std::string& message) {
    if (Admit()) {
        target_.Error(CutLogText(source, kMaxLogSourceChars), CutLogText(message));
    }
}

void BoundedLog::Finish() {
    if (dropped_ == 0) {
        return;
    }
    target_.Add("Pominięto " + std::to_string(dropped_) + " dalszych wierszy dziennika " + who_ +
                    " (limit " + std::to_string(kMaxLogLinesPerRun) + " wierszy na zadanie)",
                'L');
    // A second Finish adds nothing. passed_ stays at the limit, so later lines are dropped too.
    dropped_ = 0;
}

}  // namespace zz
