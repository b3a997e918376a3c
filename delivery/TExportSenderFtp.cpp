/*
 * Uploads a job's files to its FTP server with libcurl. UploadFiles first checks every name and
 * opens every file. TargetServer then reads host, port and login from the copied job record, and
 * Login connects and logs in on one CurlSession. Each file is then stored on that same handle,
 * followed by a body-less request whose reported length is compared with the local size.
 * CheckLogin runs only TargetServer and Login. The job record lives in info_, a zeroed copy filled
 * by SetGenerateInfo, and the file list is borrowed through files_.
 */
#include "delivery/TExportSenderFtp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/EventLog.h"
#include "base/JobFiles.h"
#include "base/WorkDirs.h"
#include "config/Config.h"
#include "delivery/CurlSession.h"
#include "delivery/DeliveryError.h"
#include "delivery/RecordText.h"

namespace zz {
namespace {

// Used both as the limit for a single server reply and, with the one-byte-per-second floor set in
// Login, as how long a stalled transfer may last before libcurl abandons it.
constexpr long kReplyTimeoutS = 60;

// Lets unique_ptr close the FILE; fclose also closes the descriptor the FILE took over from the
// job file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libcurl read callback that fills its buffer straight from the open file and returns fread's item
// count; 0 at end of file ends the upload.
size_t ReadFile(char* buffer, size_t size, size_t count, void* file) {
    return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}

// A line break in a user name or password would smuggle in a command.
void CheckLoginText(const std::string& text) {
    // Only CR, LF and NUL are refused; blanks and every other character pass unchanged.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return c == '\r' || c == '\n' || c == '\0'; }))
        throw Error("Niedozwolony znak w nazwie użytkownika lub haśle serwera ftp");
}

// A name the transfer would refuse (a control character ends the FTP
// command, a folder part leaves the server's folder) fails the job before
// the first file is stored, so the partner never gets part of a set.
void CheckUploadName(const std::string& name) {
    // Example: "a.zip" passes, while "sub/a.zip", "..", an empty name or a name holding a tab are
    // refused.
    const bool control = std::any_of(name.begin(), name.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (name.empty() || name == "." || name == ".." || control ||
        name.find('/') != std::string::npos) {
        std::string shown = name;
        // Control characters are shown as '?' so the error text itself stays on one line.
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 32; },
            '?');
        throw Error("Nazwa pliku [" + shown + "] nie może zostać wysłana na serwer ftp");
    }
}

// Every Perform in this file goes through here, so the first failing step ends the whole upload
// with the session's exception.
void Check(CurlSession& session, CURLcode rc) {
    if (rc != CURLE_OK)
        throw session.Failure(rc);
}

// The last complete reply of a transfer ("226 Transfer complete."), a
// multi-line one from its first line on.
std::string FinalReply(const std::vector<std::string>& replies) {
    // Walks back from the newest reply and takes the first line with a digit first and a blank in
    // the fourth place, the form of a reply's last line; continuation lines such as "226-..." are
    // passed over, and an empty string comes back when none matches.
    for (auto line = replies.rbegin(); line != replies.rend(); ++line) {
        if (line->size() >= 4 && (*line)[3] == ' ' &&
            std::isdigit(static_cast<unsigned char>((*line)[0])))
            return *line;
    }
    return "";
}

// The size of the file just stored, as the server reports it (SIZE, on the
// same connection); none when the server does not answer SIZE.
std::optional<std::int64_t> ReadBackSize(CurlSession& session) {
    CURL* h = session.Handle();
    // The handle still holds the upload settings of the transfer just made; switching to no body
    // turns the next Perform on the same URL into a size query instead of another store.
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    Check(session, session.Perform());
    // Stays -1 when libcurl learned no length, which becomes nullopt below.
    curl_off_t size = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    if (size < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(size);
}

}  // namespace

TExportSenderFtp::TExportSenderFtp() : info_(std::make_unique<TGenerateInfo>()) {
    // Zeroing the record makes text fields read as empty (length byte 0) and numbers as 0 until
    // SetGenerateInfo copies a real one.
    std::memset(info_.get(), 0, sizeof(TGenerateInfo));
}

TExportSenderFtp::TExportSenderFtp(const TGenerateInfo& info, const ModuleTls& module)
    : TExportSenderFtp() {
    SetGenerateInfo(info);
    // Certificates' authorities are read only at StartTls or Tls; other levels keep tls_.cafile as
    // it was constructed.
    tls_.level = module.ftp;
    if (module.ftp == TlsLevel::StartTls || module.ftp == TlsLevel::Tls)
        tls_.cafile = AppConfig().Values().cafile;
}

TExportSenderFtp::~TExportSenderFtp() = default;

void TExportSenderFtp::SetGenerateInfo(const TGenerateInfo& info) {
    // Byte copy of the whole record, matching the way the default constructor clears it.
    std::memcpy(info_.get(), &info, sizeof info);
}

TExportSenderFtp::Server TExportSenderFtp::TargetServer() const {
    const TJobInfo& job = info_->JobInfo;
    Server server;
    server.host = Trim(RecordText(job.FtpHost));
    // A port of 0 or less falls back to the TLS level's default port; the host is trimmed, but the
    // login fields below are not.
    server.port = job.FtpPort > 0 ? job.FtpPort : TlsDefaultPort(TlsProtocol::Ftp, tls_.level);
    server.scheme = TlsScheme(TlsProtocol::Ftp, tls_.level);
    // As stored: at most 32 characters, blanks kept.
    server.user = RecordText(job.FtpUser);
    server.password = RecordText(job.FtpPass);
    CheckLoginText(server.user);
    CheckLoginText(server.password);
    return server;
}

void TExportSenderFtp::Login(CurlSession& session, const Server& server) const {
    CURL* h = session.Handle();
    // These limits and the login stay on the handle for every later transfer of the same session.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kFtpConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutS);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kReplyTimeoutS);
    ApplyTls(h, TlsProtocol::Ftp, tls_);
    curl_easy_setopt(h, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.c_str());
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);  // TYPE I

    // Performing with no body on the bare server URL only connects, secures and logs in, so a
    // failure throws before any file is sent.
    const std::string home = BuildCurlUrl(server.scheme, server.host, server.port, "");
    curl_easy_setopt(h, CURLOPT_URL, home.c_str());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    Check(session, session.Perform());
}

std::string TExportSenderFtp::Destination() const {
    const TJobInfo& job = info_->JobInfo;
    const int port = job.FtpPort > 0 ? job.FtpPort : TlsDefaultPort(TlsProtocol::Ftp, tls_.level);
    std::string text =
        "ftp " + Trim(RecordText(job.FtpHost)) + ":" + std::to_string(port) + ", pliki:";
    // Example: files a.zip and b.txt on host h, port 21, give "ftp h:21, pliki: /a.zip, /b.txt";
    // with no list set, just "ftp h:21, pliki:".
    const char* separator = " /";
    for (const std::string& name : files_ ? *files_ : std::vector<std::string>{}) {
        text += separator + name;
        separator = ", /";
    }
    return text;
}

DeliveryReceipt TExportSenderFtp::UploadFiles() {
    AddLog("Wysyłam pliki na serwer ftp", 'L');
    const std::string dir = RecordText(info_->Dir);
    const Server server = TargetServer();
    // Every file is named and opened before the connection: a set goes whole or not at all.
    struct Upload {
        std::string name;
        std::string url;
        std::unique_ptr<std::FILE, FileCloser> file;
        off_t size;
    };
    std::vector<Upload> uploads;
    // A bad name or a file that cannot be opened throws here, before Login, so nothing reaches the
    // server.
    for (const std::string& name : files_ ? *files_ : std::vector<std::string>{}) {
        CheckUploadName(name);
        JobFile opened = OpenJobFile(dir + name);
        std::unique_ptr<std::FILE, FileCloser> file(::fdopen(opened.Get(), "rb"));
        if (!file)
            throw Error("Nie można otworzyć pliku " + dir + name + ": " + std::strerror(errno));
        // Released only after fdopen succeeded; from here the descriptor is closed through the
        // FILE.
        opened.Release();
        uploads.push_back({name, BuildCurlUrl(server.scheme, server.host, server.port, name),
                           std::move(file), opened.Size()});
    }
    DeliveryReceipt receipt;
    // Starts at 0 so the sizes read back can be summed, and one unknown size clears it for good
    // because later sizes only add to a value still set. Example: 100 B and 200 B read back give
    // 300; if the first size is unknown the total stays empty.
    receipt.remoteSize = 0;
    {
        CurlSession session;
        CURL* h = session.Handle();
        // Connect and log in once; every upload below reuses this connection.
        Login(session, server);

        curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadFile);
        for (Upload& upload : uploads) {
            // NOBODY and UPLOAD are set again for each file because ReadBackSize changed them on
            // the previous pass.
            curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
            curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(h, CURLOPT_URL, upload.url.c_str());
            curl_easy_setopt(h, CURLOPT_READDATA, upload.file.get());
            curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.size));
            Check(session, session.Perform());
            // The local file is closed as soon as it is stored, before the size query runs.
            upload.file.reset();
            // Read before ReadBackSize performs again on the session; the replies are joined with
            // "; ", one per file in upload order.
            const std::string reply = FinalReply(session.Replies());
            receipt.reply += (receipt.reply.empty() ? "" : "; ") + reply;
            const std::optional<std::int64_t> stored = ReadBackSize(session);
            if (!stored) {
                receipt.remoteSize.reset();  // the server does not tell
            } else if (*stored != upload.size) {
                // A size mismatch fails the job as transient, and files already stored stay on the
                // server.
                throw DeliveryError("Serwer ftp podaje rozmiar pliku " + upload.name + " " +
                                        std::to_string(*stored) + " B zamiast " +
                                        std::to_string(upload.size) + " B wysłanych",
                                    true);
            } else if (receipt.remoteSize) {
                *receipt.remoteSize += *stored;
            }
        }
    }  // closing the session sends QUIT
    LogOk("Pliki wysłane poprawnie");
    return receipt;
}

void TExportSenderFtp::CheckLogin() const {
    CurlSession session;
    Login(session, TargetServer());
}  // QUIT

// The list is a local that outlives UploadFiles, as SetFiles requires.
DeliveryReceipt SendJobByFtp(const TGenerateInfo& info, const ModuleTls& module) {
    const std::vector<std::string> files = ListJobFiles(RecordText(info.Dir));
    TExportSenderFtp sender(info, module);
    sender.SetFiles(&files);
    return sender.UploadFiles();
}

}  // namespace zz
