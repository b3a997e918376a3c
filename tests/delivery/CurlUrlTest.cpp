/*
 * Checks that BuildCurlUrl joins scheme, host and port, brackets an IPv6 host, and percent-escapes
 * every reserved path character, '%' included, so "%2F" becomes "%252F". It throws Error for an
 * empty host or one holding '/', '@', a blank, a line break or '?'.
 */
#include <gtest/gtest.h>

#include "base/Error.h"
#include "delivery/CurlSession.h"

namespace zz {
namespace {

TEST(CurlUrlTest, HostIsCheckedAndPathFullyEscaped) {
    EXPECT_EQ(BuildCurlUrl("ftp", "127.0.0.1", 21, "a b.txt"), "ftp://127.0.0.1:21/a%20b.txt");
    EXPECT_EQ(BuildCurlUrl("ftp", "ftp.firma.pl", 2121, "x;type=a"),
              "ftp://ftp.firma.pl:2121/x%3btype%3da");
    EXPECT_EQ(BuildCurlUrl("ftp", "h", 21, "..%2F?#"), "ftp://h:21/..%252F%3f%23");
    EXPECT_EQ(BuildCurlUrl("smtp", "::1", 25, "host"), "smtp://[::1]:25/host");
    for (const char* bad : {"", "a/b", "a@b", "a b", "a\r\nb", "a?b"})
        EXPECT_THROW(BuildCurlUrl("smtp", bad, 25, ""), Error) << bad;
}

}  // namespace
}  // namespace zz
