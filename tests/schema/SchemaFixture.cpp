/*
 * Records message boxes in tests and installs the schema into fixture databases. The recorder sets
 * itself as the global box handler while it lives, and Show, Boxes and Clear share one mutex.
 * InstallSchema runs InstallPatches under a recorder of its own and throws when the call fails or
 * any error box appears.
 */
#include "tests/schema/SchemaFixture.h"

#include "base/Error.h"
#include "db/schema/ResPatches.h"
#include "tests/support/db/HostDatabase.h"

namespace zz::test {

RecordingMessageBoxes::RecordingMessageBoxes(bool answer) : answer_(answer) {
    SetMessageBoxes(this);
}

RecordingMessageBoxes::~RecordingMessageBoxes() {
    SetMessageBoxes(nullptr);
}

bool RecordingMessageBoxes::Show(BoxKind kind, const std::string& text,
                                 const std::string& caption) {
    std::lock_guard<std::mutex> hold(lock_);
    boxes_.push_back({kind, text, caption});
    // Every box gets the answer fixed at construction.
    return answer_;
}

std::vector<RecordedBox> RecordingMessageBoxes::Boxes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return boxes_;
}

void RecordingMessageBoxes::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    boxes_.clear();
}

void InstallSchema(HostDatabase& db) {
    db.PointConfigHere();
    RecordingMessageBoxes boxes;
    const bool ok =
        InstallPatches("127.0.0.1", db.Path(), "SYSDBA", HostDatabase::SysdbaPassword());
    std::string errors;
    for (const RecordedBox& box : boxes.Boxes()) {
        if (box.kind == BoxKind::Error) {
            errors += "\n" + box.text;
        }
    }
    if (!ok || !errors.empty()) {
        throw Error("Schema installation failed" + errors);
    }
}

}  // namespace zz::test
