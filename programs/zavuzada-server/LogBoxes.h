#pragma once
// Message boxes of a program without a window: each box becomes a log row
// (errors as errors, CR LF folded into spaces) and questions are answered No.
// Counts the error boxes, so that a command can end with a failing exit code.
#include <atomic>
#include <string>

#include "base/MessageBoxes.h"

namespace zz {

class LogBoxes : public IMessageBoxes {
public:
    bool Show(BoxKind kind, const std::string& text, const std::string& caption) override;
    int Errors() const { return errors_; }

private:
    std::atomic<int> errors_{0};
};

}  // namespace zz
