/*
 * Builds the ftp_peer.py command line from FtpPeerOptions and starts the script as a PeerProcess.
 * The script logs each received command to commands.log, and the ones inside TLS to tls.log, in
 * the temporary folder. Commands and CommandsOverTls read those logs back.
 */
#include "tests/support/peers/FtpPeer.h"

namespace zz::test {

FtpPeer::FtpPeer(const FtpPeerOptions& options) {
    // "--key=value" keeps values that begin with '-' or blanks intact.
    std::vector<std::string> args{"--root=" + Root(), "--user=" + options.user,
                                  "--password=" + options.password,
                                  "--log=" + folder_.Path() + "commands.log"};
    for (const auto& name : options.refuseStor)
        args.push_back("--refuse-stor=" + name);
    // Passed even when refuseStor is empty, as are the tls mode and the size offset.
    args.push_back("--refuse-code=" + std::to_string(options.refuseCode));
    args.insert(args.end(), {"--tls=" + options.tls, "--tls-log=" + folder_.Path() + "tls.log"});
    if (!options.cert.empty())
        args.insert(args.end(), {"--cert=" + options.cert, "--key=" + options.key});
    args.push_back("--size-offset=" + std::to_string(options.sizeOffset));
    if (options.noSize)
        args.push_back("--no-size");
    process_ = std::make_unique<PeerProcess>("ftp_peer.py", args);
}

std::vector<std::string> FtpPeer::Commands() const {
    return Lines(folder_.Path() + "commands.log");
}

std::vector<std::string> FtpPeer::CommandsOverTls() const {
    return Lines(folder_.Path() + "tls.log");
}

// Strips one trailing CR per line, so a line read as "QUIT\r" becomes "QUIT".
std::vector<std::string> FtpPeer::Lines(const std::string& path) {
    auto lines = ReadLines(path);
    for (auto& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return lines;
}

}  // namespace zz::test
