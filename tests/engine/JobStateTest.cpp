/*
 * Checks that job-state texts match exactly, with ejsError written but never read back, and that
 * the send kind follows the form and zip flag only in their exact spellings, an unrecognised form
 * giving e-mail.
 */
#include <gtest/gtest.h>

#include "engine/ExportJob.h"
#include "engine/JobState.h"

namespace zz {
namespace {

TEST(JobState, TextsRoundTripAndOnlyThreeAreRead) {
    for (JobState s : {ejsIdle, ejsDone, ejsSent}) {
        EXPECT_EQ(JobStateFromText(JobStateText(s)), s);
    }
    EXPECT_EQ(JobStateText(ejsError), "ejsError");
    for (const char* other : {"ejsError", "", "EJSIDLE", "ejsIdle "}) {
        EXPECT_FALSE(JobStateFromText(other).has_value()) << other;
    }
}

TEST(SendKind, FollowsFormAndZipExactly) {
    EXPECT_EQ(SendKindOf("sfEMail", "N"), skEMail);
    EXPECT_EQ(SendKindOf("sfEMail", "T"), skEMailZip);
    EXPECT_EQ(SendKindOf("sfFtp", "N"), skFtp);
    EXPECT_EQ(SendKindOf("sfFtp", "T"), skFtpZip);
    EXPECT_EQ(SendKindOf("sfFtp ", "T"), skEMail);  // untrimmed: neither form
    // A lowercase t is not taken as zip.
    EXPECT_EQ(SendKindOf("sfFtp", "t"), skFtp);
}

}  // namespace
}  // namespace zz
