/*
 * Keeps an INI file as a list of lines, each with its own line ending, so lines that are not
 * written come back byte for byte. A section is found by its first header and runs up to the next
 * header. Keys are matched inside that range, with names trimmed and compared without case. Writes
 * only edit the list in memory. Save writes the whole list to a temporary file beside the target,
 * syncs it and renames it over the target. ParseIniInteger accepts only a signed decimal or 0x
 * number that fits in an int.
 */
#include "config/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "base/Encoding.h"
#include "base/Error.h"

namespace zz {
namespace {

// Example: " Login " and "LOGIN" count as the same name.
bool SameName(const std::string& a, const std::string& b) {
    return UpperCase(Trim(a)) == UpperCase(Trim(b));
}

// "[name]" with blanks allowed around; gives the name.
std::optional<std::string> SectionName(const std::string& line) {
    // "[ config ]" gives " config " untrimmed; SameName trims it when comparing.
    const std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        return t.substr(1, t.size() - 2);
    }
    return std::nullopt;
}

// Owns a descriptor and closes it when it goes out of scope; release hands it over so that a close
// error can be checked.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string SystemText(int err) {
    return std::strerror(err);
}

}  // namespace

// Example: " -0x1F " is trimmed, read as negative base 16 with value 31, and gives -31; an empty
// text, or "+" alone, gives nothing.
std::optional<int> ParseIniInteger(const std::string& text) {
    const std::string t = Trim(text);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) {
        negative = t[pos++] == '-';
    }
    int base = 10;
    // At least one digit must follow: "0x" alone stays decimal and is rejected at the 'x'.
    if (t.size() - pos > 2 && t[pos] == '0' && (t[pos + 1] == 'x' || t[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    if (pos >= t.size()) {
        return std::nullopt;
    }
    long long value = 0;
    for (; pos < t.size(); ++pos) {
        const char c = t[pos];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
        // The bound of int max plus 1 lets "-2147483648" through while a long digit string cannot
        // overflow the long long.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    // "2147483648" passes the loop but is rejected here once its sign is known.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

IniFile IniFile::Load(const std::string& path) {
    IniFile ini;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file gives an empty list whose new lines use CR LF.
        if (errno == ENOENT || errno == ENOTDIR) {
            return ini;
        }
        throw Error("nie można otworzyć pliku " + path + ": " + SystemText(errno));
    }
    std::string data;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) {
                continue;
            }
            throw Error("nie można odczytać pliku " + path + ": " + SystemText(errno));
        }
        if (n == 0) {
            break;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    // The first line ending found sets eol_ for every line added later.
    bool eolKnown = false;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t nl = data.find('\n', start);
        Line line;
        // A final line without a newline keeps an empty eol, so Save writes it back without one.
        if (nl == std::string::npos) {
            line.text = data.substr(start);
            start = data.size();
        } else {
            line.text = data.substr(start, nl - start);
            line.eol = "\n";
            // Only a CR directly before the LF is taken as part of the ending: "a=1\r\n" gives
            // text "a=1" with eol "\r\n".
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.eol = "\r\n";
            }
            start = nl + 1;
            if (!eolKnown) {
                ini.eol_ = line.eol;
                eolKnown = true;
            }
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

std::optional<std::pair<std::size_t, std::size_t>> IniFile::FindSection(
    const std::string& section) const {
    // Only the first header with the name counts; a repeated section further down is never read or
    // written.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (name && SameName(*name, section)) {
            std::size_t end = i + 1;
            while (end < lines_.size() && !SectionName(lines_[end].text)) {
                ++end;
            }
            return std::make_pair(i, end);
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(std::size_t first, std::size_t end,
                                            const std::string& key) const {
    // Starts after the header; lines without '=' never match.
    for (std::size_t i = first + 1; i < end; ++i) {
        const std::string& text = lines_[i].text;
        const std::size_t eq = text.find('=');
        if (eq != std::string::npos && SameName(text.substr(0, eq), key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::Read(const std::string& section, const std::string& key) const {
    const auto range = FindSection(section);
    if (!range) {
        return std::nullopt;
    }
    const auto line = FindKey(range->first, range->second, key);
    if (!line) {
        return std::nullopt;
    }
    const std::string& text = lines_[*line].text;
    // Everything after the first '=': "k=a=b" gives "a=b".
    return text.substr(text.find('=') + 1);
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    const auto range = FindSection(section);
    if (!range) {
        return keys;
    }
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        const std::string& text = lines_[i].text;
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = Trim(text.substr(0, eq));
        // Keeps a key only where FindKey finds this same line, so a repeat of the key, even in
        // another case or with blanks, is listed once, at its first line.
        if (FindKey(range->first, range->second, key) == i) {
            keys.push_back(key);
        }
    }
    return keys;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    const auto raw = Read(section, key);
    if (!raw) {
        return def;
    }
    // An unparsable value counts as missing and gives def.
    return ParseIniInteger(*raw).value_or(def);
}

void IniFile::Write(const std::string& section, const std::string& key, const std::string& value) {
    // Rejected before anything changes, since a line break would split the entry into lines read
    // back differently.
    if (value.find_first_of("\r\n") != std::string::npos) {
        throw Error("wartości klucza " + key + " nie można zapisać w jednym wierszu");
    }
    Line entry{key + "=" + value, eol_};
    auto range = FindSection(section);
    if (!range) {
        // A new section goes at the end; a last line without an ending gets one, so the header
        // starts on a line of its own.
        if (!lines_.empty() && lines_.back().eol.empty()) {
            lines_.back().eol = eol_;
        }
        lines_.push_back(Line{"[" + section + "]", eol_});
        lines_.push_back(std::move(entry));
        return;
    }
    if (const auto line = FindKey(range->first, range->second, key)) {
        // The line keeps its ending, but its key now takes the spelling passed in.
        lines_[*line].text = std::move(entry.text);
        return;
    }
    // After the last non-blank line of the section, so blank separators stay
    // in front of the next section.
    std::size_t at = range->second;
    // Example: [config], a=1, a blank line, then [next]: at moves back to just after a=1.
    while (at > range->first + 1 && Trim(lines_[at - 1].text).empty()) {
        --at;
    }
    // When the line before has no ending because it was the file's last, it takes eol_ and the new
    // entry becomes the last line without one.
    if (lines_[at - 1].eol.empty()) {
        lines_[at - 1].eol = eol_;
        entry.eol.clear();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

void IniFile::Save(const std::string& path) const {
    std::string data;
    for (const Line& line : lines_) {
        data += line.text;
        data += line.eol;
    }
    const auto fail = [&path](int error) {
        return Error("nie można zapisać pliku " + path + ": " + SystemText(error));
    };
    // A link is written through to its file, as it always was.
    std::string target = path;
    // Symbolic links are resolved so the rename replaces their target; when that fails, for
    // instance because the file does not exist yet, the path is used as given.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat old {};
    // Only an existing file has an owner and rights to hand on.
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // Written beside it and renamed over it: a reader sees the old file or the
    // new one, never a part, also when the disk fills up or the power goes.
    std::string temp = target + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));  // readable by its owner only
    if (fd.get() < 0) {
        throw fail(errno);
    }
    // Deletes the temporary file on every throw before the rename.
    struct RemoveUnlessRenamed {
        const std::string& path;
        bool renamed = false;
        ~RemoveUnlessRenamed() {
            if (!renamed) {
                ::unlink(path.c_str());
            }
        }
    } cleanup{temp};
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (existed) {
        // The file keeps its owner (a service reads it under its own account)
        // and its rights.
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0 && old.st_uid != ::geteuid()) {
            throw fail(errno);
        }
        // The mask keeps the permission bits, including set-id and sticky, and drops the file
        // type.
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
            throw fail(errno);
        }
    }
    // The data reaches the disk before the name points at it; release keeps Fd from closing the
    // descriptor a second time.
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        throw fail(errno);
    }
    // Within one folder the rename swaps the files in one step.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        throw fail(errno);
    }
    cleanup.renamed = true;
}

}  // namespace zz
