#pragma once
// E-mail delivery of one job: one message with the module's subject and text
// (placeholders filled) and the working folder's files as attachments, sent
// through the global SMTP account of config.ini or the module's own server.
#include <memory>
#include <string>

#include "delivery/DeliveryReceipt.h"
#include "delivery/ModuleTls.h"
#include "delivery/SmtpTransport.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

class MimeMessage;
struct ConfigValues;

class TExportSenderMail {
public:
    // The global SMTP account is read from AppConfig() when the message is prepared.
    TExportSenderMail();
    // The global SMTP account taken from the given values instead.
    explicit TExportSenderMail(const ConfigValues& globals);
    ~TExportSenderMail();
    TExportSenderMail(const TExportSenderMail&) = delete;
    TExportSenderMail& operator=(const TExportSenderMail&) = delete;

    // Copies the record and the module's TLS levels; sets sender, recipients,
    // subject and text.
    void PrepareMessage(const TGenerateInfo& info, const ModuleTls& module = {});
    // The placeholders of the prepared record filled into text.
    std::string ReplacePlaceholders(const std::string& text) const;
    // The file is read when the message is sent.
    void AddAttachment(const std::string& path);
    // Throws zz::Error "Błąd podczas wysyłania maila, " + the cause, a
    // zz::DeliveryError of the cause's kind when the SMTP dialogue failed; a
    // blank sender address fails before any connection.
    DeliveryReceipt SendMessage();
    // The prepared message as it goes over SMTP, with its files read; the
    // same Message-Id every time. Throws the message of SendMessage.
    std::string WriteMessage();
    // The Message-Id of the written message (without angle brackets).
    std::string MessageId() const;
    // Where the message goes, for the records: "smtp host:port, do: a@b, c@d"
    // (no login, no password). Throws SendMessage's error of a blank sender.
    std::string Destination() const;
    // Sends text, a whole message written before (now or by an earlier
    // attempt), with the envelope of the prepared record: its sender and
    // recipients as they are now. Throws as SendMessage.
    DeliveryReceipt SendText(const std::string& text);
    // What SendMessage needs besides the message: the sender address and the
    // login at the server it would use (no mail is sent). Throws SendMessage's
    // error of a blank sender, else the cause as CheckSmtpLogin throws it.
    void CheckLogin() const;

private:
    // The server of the prepared record; throws on a blank sender.
    SmtpServer Server() const;

    std::unique_ptr<ConfigValues> globals_;
    std::unique_ptr<MimeMessage> message_;
    std::unique_ptr<TGenerateInfo> info_;
    ModuleTls module_;
};

// The e-mail branch of a job's send step: prepares the message from the job's
// record, attaches every file of info.Dir in listing order and sends it.
DeliveryReceipt SendJobByMail(const TGenerateInfo& info, const ModuleTls& module = {});

}  // namespace zz
