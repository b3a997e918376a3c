/*
 * Builds the dotted version string from the four compiled-in version numbers.
 */
#include "gui/mainwindow/Version.h"

#include <cstdio>

#include "base/Version.h"

namespace zz {

std::string GetFileVersionString() {
    char text[64];
    // Adding 0 lets a version macro defined empty still print as 0.
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", ZAVUZADA_VERSION_MAJOR + 0,
                  ZAVUZADA_VERSION_MINOR + 0, ZAVUZADA_VERSION_PATCH + 0,
                  ZAVUZADA_VERSION_TWEAK + 0);
    return text;
}

}  // namespace zz
