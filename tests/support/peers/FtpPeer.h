#pragma once
// The FTP test server (ftp_peer.py) on 127.0.0.1: one account with its own home folder.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/peers/PeerProcess.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::test {

struct FtpPeerOptions {
    std::string user = "zavuzada";  // blanks are kept
    std::string password = "haslo";
    std::vector<std::string> refuseStor{};  // STOR of these names answered with refuseCode
    int refuseCode = 550;                   // a 4xx code asks to try again later
    std::string tls = "none";               // "explicit": offers AUTH TLS; "implicit": FTPS
    std::string cert{};                     // PEM chain and key for tls
    std::string key{};
    int sizeOffset = 0;   // added to every size SIZE reports
    bool noSize = false;  // SIZE answered with 502
};

class FtpPeer {
public:
    explicit FtpPeer(const FtpPeerOptions& options = {});

    int Port() const { return process_->Port(); }
    // The account's home folder (ends with '/'): uploads land here.
    std::string Root() const { return folder_.Path() + "root/"; }
    // Every command line as received, in order ("USER x", "PASS y", "STOR a.txt", "QUIT").
    std::vector<std::string> Commands() const;
    // Those of Commands() that came inside TLS.
    std::vector<std::string> CommandsOverTls() const;

private:
    static std::vector<std::string> Lines(const std::string& path);

    TempFolder folder_{"zz-ftp"};
    std::unique_ptr<PeerProcess> process_;
};

}  // namespace zz::test
