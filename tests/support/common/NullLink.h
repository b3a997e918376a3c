#pragma once
// A main window link that ignores every notice; its log view is wide enough
// that no message is split into rows.
#include <string>

#include "base/MainWindowLink.h"

namespace zz::test {

class NullLink : public IMainWindowLink {
public:
    void StatusText(const std::string&) override {}
    void ErrorIndication() override {}
    void LogRowAdded() override {}
    void JobsChanged() override {}
    int LogViewWidth() const override { return 1 << 24; }
};

}  // namespace zz::test
