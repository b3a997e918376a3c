#pragma once
// A received message read back by an independent MIME parser (Python's email
// package, mail_parse.py): addresses, decoded subject and text, attachments.
#include <string>
#include <vector>

namespace zz::test {

struct ParsedAddress {
    std::string name;  // display name, UTF-8
    std::string address;
};

struct ParsedAttachment {
    std::string fileName;  // UTF-8
    std::string bytes;     // decoded content
};

struct ParsedMail {
    std::vector<ParsedAddress> from;
    std::vector<ParsedAddress> to;
    std::string subject;          // decoded, UTF-8
    std::string subjectCharsets;  // charsets of its encoded words, e.g. "windows-1250"
    std::string contentType;      // of the whole message, e.g. "multipart/mixed"
    std::string body;             // the text part, decoded to UTF-8
    std::string bodyCharset;
    std::vector<ParsedAttachment> attachments;
};

// Throws std::runtime_error when the parser cannot run, and when the message
// is not sound: not parsed by policy.strict, a defect in a part or header, or
// a header line longer than 78 characters (the reason is on stderr).
ParsedMail ParseMail(const std::string& emlPath);

}  // namespace zz::test
