#include "tests/support/peers/FtpPeer.h"

namespace zz::test {

FtpPeer::FtpPeer(const FtpPeerOptions& options) {
    // "--key=value" keeps values that begin with '-' or blanks intact.
    std::vector<std::string> args{"--root=" + Root(), "--user=" + options.user,
                                  "--password=" + options.password,
                                  "--log=" + folder_.Path() + "commands.log"};
    for (const auto& name : options.refuseStor)
        args.push_back("--refuse-stor=" + name);
    process_ = std::make_unique<PeerProcess>("ftp_peer.py", args);
}

std::vector<std::string> FtpPeer::Commands() const {
    auto lines = ReadLines(folder_.Path() + "commands.log");
    for (auto& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return lines;
}

}  // namespace zz::test
