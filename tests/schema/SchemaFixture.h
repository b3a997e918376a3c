#pragma once
// Test helpers around the schema installation:
//  - RecordingMessageBoxes: a box handler that records every box and answers
//    by itself; it is installed for its lifetime.
//  - InstallSchema: puts ZavuzaDa's schema (all embedded scripts) into a
//    fixture database without a person at the screen, as at the program's
//    first start. Points AppConfig() at the database (the MAT_CFG parameter
//    ZAVUZADA is written through it) and throws zz::Error when anything failed.
#include <mutex>
#include <string>
#include <vector>

#include "base/MessageBoxes.h"

namespace zz::test {

class HostDatabase;

struct RecordedBox {
    BoxKind kind;
    std::string text;
    std::string caption;
};

class RecordingMessageBoxes : public IMessageBoxes {
public:
    // Installs itself with SetMessageBoxes; the destructor restores the
    // headless default (SetMessageBoxes(nullptr)).
    explicit RecordingMessageBoxes(bool answer = true);
    ~RecordingMessageBoxes() override;
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    bool Show(BoxKind kind, const std::string& text, const std::string& caption) override;

    std::vector<RecordedBox> Boxes() const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<RecordedBox> boxes_;
    bool answer_;
};

// Installs the schema into db. Uses a RecordingMessageBoxes of its own for
// the duration, so install your own box handler after calling it.
void InstallSchema(HostDatabase& db);

}  // namespace zz::test
