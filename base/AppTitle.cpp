#include "base/AppTitle.h"

#include <cstdio>
#include <mutex>

#include "base/Version.h"

namespace zz {
namespace {

// Set on the window thread, read by the worker when it writes footers.
std::mutex g_lock;
std::string g_title;

}  // namespace

std::string AppTitle() {
    std::lock_guard guard(g_lock);
    return g_title;
}

void SetAppTitle(const std::string& title) {
    std::lock_guard guard(g_lock);
    g_title = title;
}

void ClearAppTitle() {
    SetAppTitle(std::string());
}

std::string GetFileVersionString() {
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", ZAVUZADA_VERSION_MAJOR + 0,
                  ZAVUZADA_VERSION_MINOR + 0, ZAVUZADA_VERSION_PATCH + 0,
                  ZAVUZADA_VERSION_TWEAK + 0);
    return text;
}

std::string ProgramCaption() {
    return "Serwer ZavuzaDa - Vantor Export wer. " + GetFileVersionString();
}

}  // namespace zz
