/*
 * Parses a saved .eml file by running mail_parse.py under Python through a shell pipe and reading
 * its output. The output has one line per item: a key followed by one or two hex-encoded fields.
 * ParseMail decodes the fields back to raw bytes and fills ParsedMail; lines with unknown keys are
 * ignored.
 */
#include "tests/support/peers/MailParse.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace zz::test {
namespace {

// A lone "-" stands for an empty value. Each pair of hex digits becomes one byte, e.g. "4869"
// gives "Hi", and an odd last digit is ignored.
std::string FromHex(const std::string& hex) {
    if (hex == "-")
        return {};
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Single-quotes the text for the shell, and each embedded quote becomes '\'' so that it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

ParsedMail ParseMail(const std::string& emlPath) {
    // ZZ_PYTHON, when it is set and not empty, replaces the default interpreter path.
    const char* over = std::getenv("ZZ_PYTHON");
    const std::string command = Quote(over && *over ? over : "/usr/bin/python3") + " " +
                                Quote(std::string(ZZ_PEERS_SCRIPT_DIR) + "/mail_parse.py") + " " +
                                Quote(emlPath);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        throw std::runtime_error("cannot run mail_parse.py");
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.append(buffer, n);
    // pclose returns the child's exit status, so a nonzero exit of the script throws. release
    // keeps the unique_ptr from closing the pipe a second time.
    if (pclose(pipe.release()) != 0)
        throw std::runtime_error("mail_parse.py failed on " + emlPath);

    ParsedMail mail;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key, a, b;
        // Fields missing from a line stay empty, and FromHex of an empty string gives an empty
        // string.
        fields >> key >> a >> b;
        if (key == "from")
            mail.from.push_back({FromHex(a), FromHex(b)});
        else if (key == "to")
            mail.to.push_back({FromHex(a), FromHex(b)});
        else if (key == "subject")
            mail.subject = FromHex(a);
        else if (key == "subject_charsets")
            mail.subjectCharsets = FromHex(a);
        else if (key == "content_type")
            mail.contentType = FromHex(a);
        else if (key == "body")
            mail.body = FromHex(a);
        else if (key == "body_charset")
            mail.bodyCharset = FromHex(a);
        else if (key == "attachment")
            mail.attachments.push_back({FromHex(a), FromHex(b)});
    }
    return mail;
}

}  // namespace zz::test
