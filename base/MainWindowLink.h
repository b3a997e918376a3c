#pragma once
// The only way the core reaches the main window: four calls matching the
// window messages of the original desktop program (numbers kept for reference).
#include <string>

namespace zz {

constexpr int WM_JOBS_CHANGED = 1025;   // posted: job views reload
constexpr int WM_LOG_ERROR = 1028;      // sent: error indication (tray balloon)
constexpr int WM_STATUS_TEXT = 1029;    // sent: status text replaced
constexpr int WM_LOG_ROW_ADDED = 1030;  // posted: log view scrolls to the end

class IMainWindowLink {
public:
    virtual ~IMainWindowLink() = default;

    // Returns after the window's side stored (copied) the text; it need not
    // wait for the window thread to draw it.
    virtual void StatusText(const std::string& text) = 0;
    // The error indication; may return before the window has shown it.
    virtual void ErrorIndication() = 0;
    // Asynchronous notices: must not wait for the window thread. LogRowAdded
    // is called with the log lock held, so it must not read the rows itself.
    virtual void LogRowAdded() = 0;
    virtual void JobsChanged() = 0;
    // Current width of the log view in pixels (862 before layout). Called
    // with the log lock held from any thread: keep it in an atomic.
    virtual int LogViewWidth() const = 0;
};

}  // namespace zz
