/*
 * Builds a MIME message from the alert's subject and body, with smtpfrom as sender and alertto as
 * recipients, and sends it through the configured SMTP server with its TLS setting and CA file.
 */
#include "engine/alerts/AlertSender.h"

#include "base/Error.h"
#include "delivery/MimeMessage.h"
#include "delivery/SmtpTransport.h"

namespace zz {

void SendAlertMail(const AlertMail& mail, const ConfigValues& config) {
    // An empty sender is refused before any message is built.
    if (config.smtpfrom.empty()) {
        throw Error("nie podano adresu nadawcy wiadomości");
    }
    MimeMessage message;
    message.SetSender(config.smtpfrom);
    message.SetRecipients(config.alertto);
    message.SetSubject(mail.subject);
    message.SetBody(mail.body);
    const SmtpServer server{config.smtpsrv,
                            config.smtpport,
                            config.smtplogin,
                            config.smtppass,
                            {config.smtptls, config.cafile}};
    SendSmtp(server, message.SenderAddress(), message.RecipientAddresses(), message.Write());
}

}  // namespace zz
