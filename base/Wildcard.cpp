#include "base/Wildcard.h"

#include <vector>

#include "base/Encoding.h"

namespace zz {

bool MatchesMask(const std::string& name, const std::string& mask) {
    // "*.*" matches every name, also one without a dot, as users expect from
    // the masks of the original platform.
    if (mask == "*" || mask == "*.*") {
        return true;
    }
    // One entry per character, so that '?' stands for a whole letter.
    const std::vector<std::string> n = Cp1250Split(UpperCase(name), 1);
    const std::vector<std::string> m = Cp1250Split(UpperCase(mask), 1);
    std::size_t ni = 0, mi = 0;
    std::size_t starM = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == "?" || m[mi] == n[ni])) {
            ++ni, ++mi;
        } else if (mi < m.size() && m[mi] == "*") {
            starM = mi++;
            starN = ni;
        } else if (starM != std::string::npos) {
            mi = starM + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == "*") {
        ++mi;
    }
    return mi == m.size();
}

}  // namespace zz
