#include "generators/php/PhpIni.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/core/Encoding.h"
#include "app/core/Error.h"

namespace zz {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "[name]" -> name; anything else -> no section.
bool SectionName(const std::string& line, std::string& name) {
    const std::string text = Trim(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        return false;
    }
    name = Trim(std::string_view(text).substr(1, text.size() - 2));
    return true;
}

bool KeyName(const std::string& line, std::string& name) {
    const std::string text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') {
        return false;
    }
    const auto eq = text.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    name = Trim(std::string_view(text).substr(0, eq));
    return true;
}

}  // namespace

void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
    std::vector<std::string> lines;
    std::string eol = "\n";
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream buffer;
            buffer << in.rdbuf();
            const std::string content = buffer.str();
            if (content.find("\r\n") != std::string::npos) {
                eol = "\r\n";
            }
            std::size_t start = 0;
            while (start < content.size()) {
                auto end = content.find('\n', start);
                if (end == std::string::npos) {
                    end = content.size();
                }
                std::string line = content.substr(start, end - start);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                lines.push_back(std::move(line));
                start = end + 1;
            }
        }
    }

    const std::string entry = key + "=" + value;
    bool inSection = false;
    std::ptrdiff_t sectionEnd = -1;  // index after the section's last key line
    bool done = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name;
        if (SectionName(lines[i], name)) {
            if (inSection) {
                break;
            }
            inSection = SameText(name, section);
            if (inSection) {
                sectionEnd = static_cast<std::ptrdiff_t>(i) + 1;
            }
        } else if (inSection && KeyName(lines[i], name)) {
            sectionEnd = static_cast<std::ptrdiff_t>(i) + 1;
            if (SameText(name, key)) {
                lines[i] = entry;
                done = true;
            }
        }
    }
    if (!done) {
        if (sectionEnd >= 0) {
            lines.insert(lines.begin() + sectionEnd, entry);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) {
        out << line << eol;
    }
    out.flush();
    if (!out) {
        throw Error("Błąd zapisu pliku " + path + ": " + std::strerror(errno));
    }
}

void WritePhpIniExtensionDir(const std::string& phpDir) {
    std::error_code ignored;
    std::filesystem::create_directories(phpDir, ignored);
    WriteIniValue(phpDir + "php.ini", "PHP", "extension_dir", "\"" + phpDir + "\"");
}

}  // namespace zz
