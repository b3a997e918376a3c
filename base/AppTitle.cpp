#include "base/AppTitle.h"

#include <mutex>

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

}  // namespace zz
