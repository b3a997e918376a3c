#pragma once
// The e-mail as GMime builds it: sender, recipients parsed from an address
// list, subject and text in windows-1250, files as attachments.
#include <memory>
#include <string>
#include <vector>

typedef struct _GMimeMessage GMimeMessage;

namespace zz {

class MimeMessage {
public:
    static constexpr const char* kCharset = "windows-1250";

    MimeMessage();
    ~MimeMessage();
    MimeMessage(const MimeMessage&) = delete;
    MimeMessage& operator=(const MimeMessage&) = delete;

    // Texts are UTF-8.
    void SetSender(const std::string& address);
    // "a@b, Name <c@d>; e@f": commas or semicolons, empty entries and "<>" dropped.
    void SetRecipients(const std::string& addressList);
    void SetSubject(const std::string& subject);
    void SetBody(const std::string& text);
    // The file is read when the message is written.
    void AddAttachment(const std::string& path);

    // Bare addresses for the envelope.
    std::string SenderAddress() const;
    std::vector<std::string> RecipientAddresses() const;

    // The whole message with CRLF line ends; throws zz::Error when an
    // attachment cannot be read. The Message-Id is made by the first call
    // and kept by later ones.
    std::string Write() const;
    // The Message-Id without its angle brackets; empty before the first Write.
    std::string MessageId() const;

private:
    GMimeMessage* message_ = nullptr;
    std::string body_;  // Windows-1250 bytes
    std::vector<std::string> attachments_;
};

// Windows-1250 encoded words for a header text that is not plain ASCII.
std::string EncodeHeaderWords(const std::string& utf8);

}  // namespace zz
