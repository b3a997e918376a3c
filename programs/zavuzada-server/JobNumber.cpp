/*
 * Parses the job number of a command: the whole text must be a positive decimal int, so "12a", "",
 * "0", "-3" and overflow all give nothing.
 */
#include "programs/zavuzada-server/JobNumber.h"

#include <charconv>

namespace zz {

std::optional<int> ParseJobNumber(const std::string& text) {
    int id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
        return std::nullopt;
    }
    return id;
}

}  // namespace zz
