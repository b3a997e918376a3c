/*
 * Checks that only an exact "-F" or "-f" in the first argument after the program name skips the
 * single-instance check, whatever else follows it.
 */
#include <gtest/gtest.h>

#include "app/core/SingleInstance.h"

namespace zz {
namespace {

TEST(SingleInstance, OnlyDashFInEitherCaseAsFirstArgumentSkipsTheCheck) {
    struct Case {
        std::vector<const char*> args;
        bool skips;
    };
    const Case cases[] = {
        {{"zavuzada"}, false},
        {{"zavuzada", "-F"}, true},
        {{"zavuzada", "-f"}, true},
        {{"zavuzada", "/F"}, false},
        {{"zavuzada", "-FF"}, false},
        {{"zavuzada", ""}, false},
        {{"zavuzada", "x", "-F"}, false},
        {{"zavuzada", "-f", "x"}, true},
    };
    for (const auto& c : cases) {
        // The failure message names argv[1], the only argument that decides the result.
        EXPECT_EQ(SkipsSingleInstanceCheck(static_cast<int>(c.args.size()), c.args.data()), c.skips)
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

}  // namespace
}  // namespace zz
