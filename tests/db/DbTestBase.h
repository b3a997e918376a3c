#pragma once
// A host database per test suite, the settings pointed at it before every
// test, and the event log caught.
#include <gtest/gtest.h>

#include <memory>

#include "db/AttachmentPool.h"
#include "tests/db/LogCapture.h"
#include "tests/support/db/HostDatabase.h"

namespace zz::test {

class DbTestBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = std::make_unique<HostDatabase>("dbtest");
        db_->PointConfigHere();  // before the fixture's members build their adapters
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        db_->PointConfigHere();
        attachment_pool::Discard("");  // every test begins without kept attachments
        log_.Clear();
    }

    static HostDatabase& Db() { return *db_; }

    // Attachments of ordinary users to the test database, the fixture's own included.
    static std::int64_t Attachments() {
        return db_->ScalarInt("select count(*) from mon$attachments where mon$system_flag=0");
    }

    LogCapture log_;
    static inline std::unique_ptr<HostDatabase> db_;
};

}  // namespace zz::test
