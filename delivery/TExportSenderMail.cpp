/*
 * Builds a job's e-mail with its working files attached and hands it to SendSmtp. PrepareMessage
 * must come first: it copies the job record, loads the global settings from AppConfig when none
 * were given, and sets sender, recipients, subject and body. Server then chooses between the
 * global server and the job's dedicated one, and SendMessage writes the MIME text and sends it.
 * SendJobByMail runs these steps in order.
 */
#include "delivery/TExportSenderMail.h"

#include <cstring>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "base/JobFiles.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "delivery/DeliveryError.h"
#include "delivery/MailPlaceholders.h"
#include "delivery/MimeMessage.h"
#include "delivery/RecordText.h"
#include "delivery/SmtpTransport.h"

namespace zz {

TExportSenderMail::TExportSenderMail() : message_(std::make_unique<MimeMessage>()) {}

TExportSenderMail::TExportSenderMail(const ConfigValues& globals)
    : globals_(std::make_unique<ConfigValues>(globals)),
      message_(std::make_unique<MimeMessage>()) {}

TExportSenderMail::~TExportSenderMail() = default;

void TExportSenderMail::PrepareMessage(const TGenerateInfo& info, const ModuleTls& module) {
    module_ = module;
    info_ = std::make_unique<TGenerateInfo>();
    std::memcpy(info_.get(), &info, sizeof info);
    // Settings given to the constructor win; otherwise the current AppConfig values are copied on
    // the first preparation.
    if (!globals_)
        globals_ = std::make_unique<ConfigValues>(AppConfig().Values());
    const TJobInfo& job = info_->JobInfo;

    // A dedicated job sends from its own trimmed address, any other from the global smtpfrom.
    message_->SetSender(job.SmtpDedicated ? Trim(RecordText(job.SmtpEmail)) : globals_->smtpfrom);
    message_->SetRecipients(RecordText(job.Email));
    // info_ is already set above, so placeholders in subject and body are filled from this job.
    message_->SetSubject(ReplacePlaceholders(RecordText(job.EmailSubject)));
    message_->SetBody(ReplacePlaceholders(RecordText(job.EmailMsg)));
}

std::string TExportSenderMail::ReplacePlaceholders(const std::string& text) const {
    // Before PrepareMessage there is no job to fill from, so the text comes back unchanged.
    if (!info_)
        return text;
    return zz::ReplacePlaceholders(text, *info_);
}

void TExportSenderMail::AddAttachment(const std::string& path) {
    message_->AddAttachment(path);
}

SmtpServer TExportSenderMail::Server() const {
    if (!info_ || !globals_)
        throw Error("Błąd podczas wysyłania maila, wiadomość nie została przygotowana");
    SmtpServer server{globals_->smtpsrv,
                      globals_->smtpport,
                      globals_->smtplogin,
                      globals_->smtppass,
                      {globals_->smtptls, globals_->cafile}};
    const TJobInfo& job = info_->JobInfo;
    // A dedicated job replaces host, port, login and password, and takes its TLS level from the
    // module instead of the global smtptls.
    if (job.SmtpDedicated) {
        // The trusted authorities stay those of config.ini.
        server = SmtpServer{Trim(RecordText(job.SmtpHost)),
                            job.SmtpPort,
                            Trim(RecordText(job.SmtpUser)),
                            RecordText(job.SmtpPass),
                            {module_.smtp, globals_->cafile}};
    }
    server.user = Trim(server.user);  // a user name of blanks means no login
    // Checked here so every caller of Server, sending and Destination alike, fails the same way
    // without a sender.
    if (Trim(message_->SenderAddress()).empty())
        throw Error("Błąd podczas wysyłania maila, nie podano adresu nadawcy wiadomości");
    return server;
}

DeliveryReceipt TExportSenderMail::SendMessage() {
    return SendText(WriteMessage());
}

std::string TExportSenderMail::WriteMessage() {
    // Any exception from the MIME writer becomes one Error with the common prefix.
    try {
        return message_->Write();
    } catch (const std::exception& e) {
        throw Error("Błąd podczas wysyłania maila, " + std::string(e.what()));
    }
}

std::string TExportSenderMail::MessageId() const {
    return message_->MessageId();
}

std::string TExportSenderMail::Destination() const {
    // Throws as Server does when the message was not prepared.
    const SmtpServer server = Server();
    std::string to;
    for (const std::string& address : message_->RecipientAddresses())
        to += (to.empty() ? "" : ", ") + address;
    const int port =
        server.port > 0 ? server.port : TlsDefaultPort(TlsProtocol::Smtp, server.tls.level);
    return "smtp " + server.host + ":" + std::to_string(port) + ", do: " + to;
}

DeliveryReceipt TExportSenderMail::SendText(const std::string& text) {
    AddLog("Wysyłam maila z dokumentami", 'L');
    // Server runs outside the try, so its own already prefixed errors are not prefixed twice.
    const SmtpServer server = Server();
    const std::string prefix = "Błąd podczas wysyłania maila, ";
    DeliveryReceipt receipt;
    try {
        receipt.reply =
            SendSmtp(server, message_->SenderAddress(), message_->RecipientAddresses(), text).reply;
    } catch (const DeliveryError& e) {
        // The transient flag is kept so the caller can still tell a retryable failure; every other
        // exception becomes a plain Error.
        throw DeliveryError(prefix + e.what(), e.Transient());
    } catch (const std::exception& e) {
        throw Error(prefix + e.what());
    }
    LogOk("Mail został wysłany");
    return receipt;
}

void TExportSenderMail::CheckLogin() const {
    CheckSmtpLogin(Server());
}

DeliveryReceipt SendJobByMail(const TGenerateInfo& info, const ModuleTls& module) {
    TExportSenderMail sender;
    sender.PrepareMessage(info, module);
    // Every file listed in Dir is attached by its full path under that folder.
    const std::string dir = RecordText(info.Dir);
    for (const std::string& name : ListJobFiles(dir))
        sender.AddAttachment(dir + name);
    return sender.SendMessage();
}

}  // namespace zz
