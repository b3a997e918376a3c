#pragma once
// SHA-256 over bytes fed in pieces (OpenSSL), as lower-case hex: the
// fingerprint of a kept copy, the same as sha256sum prints for it.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zz {

class Sha256 {
public:
    Sha256();  // throws zz::Error when OpenSSL cannot start a digest
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::string_view bytes);
    // The digest of everything fed; the object is spent afterwards.
    std::string HexDigest();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

std::string Sha256Hex(std::string_view bytes);

}  // namespace zz
