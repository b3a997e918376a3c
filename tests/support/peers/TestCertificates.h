#pragma once
// A certificate authority of its own and server certificates signed by it,
// made with the openssl tool in a temporary folder, for the TLS peers:
//  - server: for 127.0.0.1 and localhost;
//  - wrongName: signed by the same authority, but for another host name.
// The authority is trusted by nobody until a test hands CaFile() to the client.
#include <string>

#include "tests/support/peers/TempFolder.h"

namespace zz::test {

struct CertificateFiles {
    std::string cert;  // PEM chain
    std::string key;   // PEM private key
};

class TestCertificates {
public:
    // Throws std::runtime_error when openssl fails.
    TestCertificates();

    const std::string& CaFile() const { return caFile_; }
    const CertificateFiles& Server() const { return server_; }
    const CertificateFiles& WrongName() const { return wrongName_; }

private:
    CertificateFiles Issue(const std::string& name, const std::string& subjectAltName);

    TempFolder folder_{"zz-certs"};
    std::string caFile_;
    std::string caKey_;
    CertificateFiles server_;
    CertificateFiles wrongName_;
};

}  // namespace zz::test
