/*
 * Builds a throwaway certificate authority with the openssl tool and issues server certificates
 * from it: each one goes through a key, a signing request, and a signature with an extension file.
 * Openssl runs the tool with its output silenced and throws on any failure. The constructor has to
 * create the authority first because Issue signs with caFile_ and caKey_. All files live in the
 * object's TempFolder.
 */
#include "tests/support/peers/TestCertificates.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace zz::test {
namespace {

// args is taken by value because the program name is inserted at its front.
void Openssl(std::vector<std::string> args) {
    args.insert(args.begin(), "openssl");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output is discarded, so the error text names only the subcommand.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A failed spawn, a death by signal and a nonzero exit all throw. args.at(1) is the
    // subcommand, for example "req".
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("openssl " + args.at(1) + " failed");
}

}  // namespace

TestCertificates::TestCertificates() {
    const std::string& dir = folder_.Path();
    caFile_ = dir + "ca.pem";
    caKey_ = dir + "ca.key";
    // -nodes leaves the key unencrypted, so the peers can load it without a password.
    Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "2", "-subj",
             "/CN=ZavuzaDa Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign", "-keyout", caKey_, "-out", caFile_});
    // Both the address and the name are listed, so a client connecting by either one can verify
    // the certificate.
    server_ = Issue("server", "IP:127.0.0.1,DNS:localhost");
    wrongName_ = Issue("wrong-name", "DNS:inny.example");
}

CertificateFiles TestCertificates::Issue(const std::string& name,
                                         const std::string& subjectAltName) {
    const std::string base = folder_.Path() + name;
    const std::string extensions = base + ".ext";
    // The extension file marks the issued certificate as a non-CA server certificate with the
    // given alternative names.
    std::ofstream(extensions) << "subjectAltName=" << subjectAltName
                              << "\nbasicConstraints=CA:FALSE"
                                 "\nextendedKeyUsage=serverAuth\n";
    Openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout",
             base + ".key", "-out", base + ".csr"});
    // -CAcreateserial creates the serial file on the first call, and the second Issue reuses it.
    Openssl({"x509", "-req", "-in", base + ".csr", "-CA", caFile_, "-CAkey", caKey_,
             "-CAcreateserial", "-days", "2", "-sha256", "-extfile", extensions, "-out",
             base + ".pem"});
    return {base + ".pem", base + ".key"};
}

}  // namespace zz::test
