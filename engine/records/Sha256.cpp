/*
 * Wraps an OpenSSL EVP digest context, freed by its deleter, behind Sha256: the constructor starts
 * a SHA-256 digest, Update feeds bytes, and HexDigest finalizes once.
 */
#include "engine/records/Sha256.h"

#include <openssl/evp.h>

#include "base/Error.h"

namespace zz {

struct Sha256::Context {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> md{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    if (!context_->md || EVP_DigestInit_ex(context_->md.get(), EVP_sha256(), nullptr) != 1)
        throw Error("Nie można obliczyć skrótu SHA-256");
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
    EVP_DigestUpdate(context_->md.get(), bytes.data(), bytes.size());
}

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->md.get(), digest, &length);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // Two lower-case hex digits per byte, high half first, so SHA-256's 32 bytes give 64
    // characters.
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// Uses a fresh object for each call, over one whole buffer.
std::string Sha256Hex(std::string_view bytes) {
    Sha256 sha;
    sha.Update(bytes);
    return sha.HexDigest();
}

}  // namespace zz
