#pragma once
// A fresh folder under $TMPDIR (or /tmp), deleted with its content on destruction.
#include <string>

namespace zz::test {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "zz");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with '/'.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace zz::test
