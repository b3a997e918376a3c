#pragma once
// A line-preserving INI file on raw 8-bit bytes: writing a key replaces its
// line or adds one to its section; every other line stays as it was.
#include <optional>
#include <string>
#include <vector>

namespace zz {

class IniFile {
public:
    // A missing file (or folder) gives an empty file; one that exists but
    // cannot be read throws zz::Error.
    static IniFile Load(const std::string& path);

    // Value of the first line "key=value" of the section, as stored (not
    // trimmed); section and key names ignore case.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;
    // The keys of a section in the order of their lines, each once (its
    // first line counts, as for Read), as stored.
    std::vector<std::string> Keys(const std::string& section) const;
    // Decimal or "0x" hexadecimal; anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;

    // Values holding a line break cannot be carried and throw zz::Error.
    void Write(const std::string& section, const std::string& key, const std::string& value);

    // Replaces the file as a whole (a new file beside it, renamed over it),
    // keeping its owner and rights; creates a missing file readable by its
    // owner only. Throws zz::Error; the file is then as it was.
    void Save(const std::string& path) const;

private:
    struct Line {
        std::string text;
        std::string eol;  // "\r\n", "\n" or "" for a last line without one
    };
    // Index range [first, end) of the lines of a section, first being its header.
    std::optional<std::pair<std::size_t, std::size_t>> FindSection(
        const std::string& section) const;
    std::optional<std::size_t> FindKey(std::size_t first, std::size_t end,
                                       const std::string& key) const;

    std::vector<Line> lines_;
    std::string eol_ = "\r\n";  // for new lines: the file's own, CR LF for a new file
};

// Decimal or "0x" hexadecimal with an optional sign and surrounding blanks.
std::optional<int> ParseIniInteger(const std::string& text);

}  // namespace zz
