#pragma once
// FTP delivery of one job: every listed file of the working folder is stored
// under its bare name on the module's server, over one connection, secured at
// the module's TLS level (AUTH TLS before the login, or ftps).
#include <memory>
#include <string>
#include <vector>

#include "delivery/CurlTls.h"
#include "delivery/DeliveryReceipt.h"
#include "delivery/ModuleTls.h"
#include "sdk/zavuzada_plugin.h"

namespace zz {

class CurlSession;

constexpr long kFtpConnectTimeoutMs = 2000;

class TExportSenderFtp {
public:
    TExportSenderFtp();
    // The TLS level of the module; the trusted authorities are read from
    // AppConfig() (cafile) when the level checks certificates.
    explicit TExportSenderFtp(const TGenerateInfo& info, const ModuleTls& module = {});
    ~TExportSenderFtp();
    TExportSenderFtp(const TExportSenderFtp&) = delete;
    TExportSenderFtp& operator=(const TExportSenderFtp&) = delete;

    // The caller keeps the list; it must outlive UploadFiles.
    void SetFiles(const std::vector<std::string>* names) { files_ = names; }
    void SetGenerateInfo(const TGenerateInfo& info);
    // The connection's TLS level and trusted authorities as they are given.
    void SetTls(const TlsSettings& tls) { tls_ = tls; }

    // Connects, logs in once, stores each file of Dir in list order (passive,
    // binary) and reads its size back with SIZE, quits. Returns the final
    // reply of each transfer and the sizes read back. Throws
    // zz::DeliveryError with the server's reply text or libcurl's message,
    // also when a size read back differs from the file's (transient: the
    // transfer was damaged); zz::Error with the file system's message;
    // uploaded files stay on the server.
    DeliveryReceipt UploadFiles();
    // Where the files go, for the records: "ftp host:port, pliki: /a.zip"
    // (no login, no password).
    std::string Destination() const;
    // The connection and login of UploadFiles, then QUIT; nothing is stored.
    // Throws as UploadFiles does.
    void CheckLogin() const;

private:
    struct Server {
        const char* scheme = "";
        std::string host;
        int port = 0;
        std::string user;
        std::string password;
    };
    // The module's server and login; throws on a login text that cannot go.
    Server TargetServer() const;
    // Connects the session, secures it at the level and logs in.
    void Login(CurlSession& session, const Server& server) const;

    const std::vector<std::string>* files_ = nullptr;
    std::unique_ptr<TGenerateInfo> info_;
    TlsSettings tls_;
};

// The FTP branch of a job's send step: uploads every file of info.Dir.
DeliveryReceipt SendJobByFtp(const TGenerateInfo& info, const ModuleTls& module = {});

}  // namespace zz
