#pragma once
// Where the programs of one folder keep their settings and working data. An
// installed package puts a file folders.ini beside its programs that names
// the places (settings under /etc, working data under /var); without that
// file both are the program folder itself, as in a build or a folder laid
// out by hand.
#include <string>

namespace zz {

inline constexpr const char* kFolderLayoutFile = "folders.ini";

struct FolderLayout {
    std::string config;  // the folder of config.ini; ends with '/'
    std::string data;    // the folder of TMP/, RETRY/ and ARCHIVE/; ends with '/'
};

// The layout of the programs in programDir (ending with '/'). The file holds
// lines "key=absolute folder" for the keys program, config and data; other
// lines and relative folders count as missing, and a missing place is the
// program folder. A tree installed under another root (dpkg --root=/x) finds
// its places under that root too: when programDir is not the folder that
// "program" names but ends with its path, the part before it is put in front
// of config and data. Never throws.
FolderLayout ReadFolderLayout(const std::string& programDir);

}  // namespace zz
