/*
 * Scans the SQL once, left to right, copying it into MappedSql.text. Quoted literals and comments
 * are copied untouched, and each ":name" becomes "?" with its upper-cased name recorded. A bare
 * "?" is recorded with an empty name, so names stays one-to-one with the markers.
 */
#include "db/SqlParams.h"

namespace zz {

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Copies a quoted literal starting at sql[i] (a doubled quote stays inside it)
// and returns the index after it.
std::size_t CopyQuoted(std::string_view sql, std::size_t i, std::string& out) {
    // An unterminated literal copies to the end of the text. Example: 'it''s' is copied whole, and
    // the scan resumes after the last quote.
    const char quote = sql[i];
    out += sql[i++];
    while (i < sql.size()) {
        out += sql[i];
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                out += sql[i + 1];
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

}  // namespace

MappedSql MapNamedParameters(std::string_view sql) {
    MappedSql result;
    result.text.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            i = CopyQuoted(sql, i, result.text);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The comment runs up to but not including the newline, which the default branch then
            // copies.
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            result.text.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            // An unterminated block comment extends to the end of the text.
            const std::size_t end = sql.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            result.text.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
            // Only a colon directly followed by a name character starts a parameter; ": x" stays
            // text. Example: ":jobId," records "JOBID", emits "?" and resumes at the comma.
            std::string name;
            ++i;
            while (i < sql.size() && IsNameChar(sql[i])) {
                name += Upper(sql[i++]);
            }
            result.names.push_back(std::move(name));
            result.text += '?';
        } else if (c == '?') {
            // The empty name makes CheckedParamName reject any attempt to bind this marker by
            // name.
            result.names.emplace_back();
            result.text += c;
            ++i;
        } else {
            result.text += c;
            ++i;
        }
    }
    return result;
}

}  // namespace zz
