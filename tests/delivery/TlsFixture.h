#pragma once
// The certificates of the TLS tests, made once per test program, and the
// texts that name each kind of TLS failure.
#include <memory>

#include "tests/support/peers/TestCertificates.h"

namespace zz::delivery_test {

inline const test::TestCertificates& Certificates() {
    static const auto certificates = std::make_unique<test::TestCertificates>();
    return *certificates;
}

inline constexpr char kNotOffered[] = "serwer nie oferuje szyfrowania TLS";
inline constexpr char kUntrusted[] = "certyfikat serwera nie jest zaufany";
inline constexpr char kHandshake[] = "nieudane nawiązanie połączenia TLS";

}  // namespace zz::delivery_test
