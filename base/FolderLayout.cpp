/*
 * Works out the config and data folders of an installation from the optional folders.ini beside
 * the programs. ReadPlaces collects absolute folders by key. ReadFolderLayout uses the program
 * folder for each missing key and puts a root in front of the named folders when the tree sits
 * under another root.
 */
#include "base/FolderLayout.h"

#include <sys/stat.h>

#include <fstream>
#include <map>

namespace zz {
namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

bool SameFolder(const std::string& a, const std::string& b) {
    // Compares device and inode, so two spellings of one folder match; a path that cannot be
    // stat'ed matches nothing.
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The absolute folders of the file by key; blanks around keys and values and
// lines opened by '#' or ';' are skipped.
std::map<std::string, std::string> ReadPlaces(const std::string& path) {
    std::map<std::string, std::string> places;
    // A missing or unreadable file gives no lines, and so an empty map.
    std::ifstream file(path);
    const auto trim = [](const std::string& text) {
        const auto first = text.find_first_not_of(" \t\r");
        const auto last = text.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    for (std::string line; std::getline(file, line);) {
        line = trim(line);
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || line[0] == ';' || equals == std::string::npos) {
            continue;
        }
        const std::string value = trim(line.substr(equals + 1));
        if (!value.empty() && value[0] == '/') {
            // emplace keeps the first of repeated keys.
            places.emplace(trim(line.substr(0, equals)), WithSlash(value));
        }
    }
    return places;
}

}  // namespace

FolderLayout ReadFolderLayout(const std::string& programDir) {
    const std::map<std::string, std::string> places = ReadPlaces(programDir + kFolderLayoutFile);
    std::string root;
    if (const auto program = places.find("program"); program != places.end()) {
        const std::string& named = program->second;
        // E.g. programDir "/x/opt/zz/" with program "/opt/zz/": they are different folders with
        // the same ending, so root is "/x", and a data place "/var/zz/" becomes "/x/var/zz/". When
        // programDir is that very folder, root stays empty.
        if (!SameFolder(programDir, named) && programDir.size() > named.size() &&
            programDir.compare(programDir.size() - named.size(), named.size(), named) == 0) {
            root = programDir.substr(0, programDir.size() - named.size());
        }
    }
    const auto place = [&](const char* key) {
        const auto found = places.find(key);
        return found == places.end() ? programDir : root + found->second;
    };
    return {place("config"), place("data")};
}

}  // namespace zz
