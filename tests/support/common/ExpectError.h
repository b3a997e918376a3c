#pragma once
// Checks on the failures of the core: the message of the zz::Error a
// statement throws, compared whole or searched for a part.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Error.h"

namespace zz::test {

// The message of the Error that `work` throws, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace zz::test

// The statement throws zz::Error with exactly this message.
#define EXPECT_ZZ_ERROR(statement, message) \
    EXPECT_EQ(::zz::test::ErrorOf([&] { statement; }), std::string(message))

// The statement throws zz::Error whose message contains `part`.
#define EXPECT_ZZ_ERROR_HAS(statement, part)                                           \
    do {                                                                               \
        const std::string zz_error_message = ::zz::test::ErrorOf([&] { statement; });  \
        EXPECT_NE(zz_error_message, "(no error)");                                     \
        EXPECT_NE(zz_error_message.find(part), std::string::npos) << zz_error_message; \
    } while (false)
