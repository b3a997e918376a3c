/*
 * Runs smtp_peer.py as a PeerProcess configured from SmtpPeerOptions and reads back what the
 * script stored in a private TempFolder. The constructor maps options to command-line flags. After
 * that, the accessors only read files in the folder: numbered .eml and .env pairs per message,
 * commands.log and tls.log. Release creates the file that ends a hold. Because folder_ is declared
 * before process_, the folder exists before the child starts and is removed only after the child
 * has been stopped.
 */
#include "tests/support/peers/SmtpPeer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace zz::test {

SmtpPeer::SmtpPeer(const SmtpPeerOptions& options) {
    // "--key=value" keeps values that begin with '-' or are empty intact.
    std::vector<std::string> args{"--dir=" + folder_.Path(), "--auth=" + options.auth,
                                  "--user=" + options.user, "--password=" + options.password};
    // Each refused recipient is passed as its own repeated flag.
    for (const auto& r : options.refuseRecipients)
        args.push_back("--refuse-rcpt=" + r);
    // The refusal code and the port are always passed, even at their defaults 550 and 0.
    args.push_back("--refuse-code=" + std::to_string(options.refuseCode));
    args.push_back("--port=" + std::to_string(options.port));
    if (options.noEhlo)
        args.push_back("--no-ehlo");
    args.push_back("--tls=" + options.tls);
    // std::to_string prints a double with six decimals, so 0.5 is passed as "0.500000".
    if (options.greetingDelay > 0)
        args.push_back("--greeting-delay=" + std::to_string(options.greetingDelay));
    // The key is passed only together with a certificate.
    if (!options.cert.empty())
        args.insert(args.end(), {"--cert=" + options.cert, "--key=" + options.key});
    if (options.replyDelay > 0)
        args.push_back("--reply-delay=" + std::to_string(options.replyDelay));
    // Path() ends with '/', so this names the file "release" inside the folder, exactly the file
    // Release writes.
    if (options.hold)
        args.push_back("--hold=" + folder_.Path() + "release");
    process_ = std::make_unique<PeerProcess>("smtp_peer.py", args);
}

std::vector<ReceivedMail> SmtpPeer::Messages() const {
    std::vector<ReceivedMail> mails;
    // Messages are read from 0001 upward, and the scan stops at the first number without an .eml
    // file.
    for (int n = 1;; ++n) {
        char name[16];
        // "%04d" pads to four digits, so n = 7 gives "0007".
        std::snprintf(name, sizeof name, "%04d", n);
        const std::string base = folder_.Path() + name;
        if (!std::filesystem::exists(base + ".eml"))
            break;
        ReceivedMail mail;
        mail.emlPath = base + ".eml";
        mail.data = ReadWholeFile(mail.emlPath);
        // A missing .env file yields no lines, which leaves the envelope fields empty.
        for (const auto& line : ReadLines(base + ".env")) {
            // The value is everything after the first '=', so values may themselves contain '='.
            auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            std::string_view key(line.data(), eq);
            std::string value = line.substr(eq + 1);
            if (key == "mail_from")
                mail.mailFrom = value;
            else if (key == "rcpt_to")
                mail.rcptTo.push_back(value);
            else if (key == "auth_mechanism")
                mail.authMechanism = value;
            else if (key == "auth_user")
                mail.authUser = value;
            else if (key == "auth_password")
                mail.authPassword = value;
            else if (key == "auth_tls")
                mail.authOverTls = value == "1";
            else if (key == "queue_id")
                mail.queueId = value;
        }
        mails.push_back(std::move(mail));
    }
    return mails;
}

std::vector<std::string> SmtpPeer::Commands() const {
    return ReadLines(folder_.Path() + "commands.log");
}

std::vector<std::string> SmtpPeer::CommandsOverTls() const {
    return ReadLines(folder_.Path() + "tls.log");
}

std::size_t SmtpPeer::Arrived() const {
    const auto commands = Commands();
    // Counts log lines equal to "DATA", so a held message that was never answered is still
    // counted.
    return static_cast<std::size_t>(std::count(commands.begin(), commands.end(), "DATA"));
}

void SmtpPeer::Release() {
    // Only the file's existence matters. The temporary stream closes at the end of the statement,
    // so the file exists before Release returns.
    std::ofstream(folder_.Path() + "release") << "x";
}

}  // namespace zz::test
