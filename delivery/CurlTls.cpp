/*
 * Translates the program's TLS settings into libcurl options and its TLS errors into messages.
 * TlsScheme and TlsDefaultPort choose the implicit-TLS scheme and port only for TlsLevel::Tls,
 * leaving the other levels on the plain scheme. ApplyTls sets how strictly TLS is required, sends
 * AUTH TLS on FTP, and verifies the peer and host name only for StartTls and Tls. When a cafile is
 * set, it also passes the merged PEM text from TrustedAuthorities. TlsFailureText returns a
 * message only for TLS-related codes; for every other code it returns nullopt, so the caller falls
 * back to other sources.
 */
#include "delivery/CurlTls.h"

#include <fstream>
#include <sstream>

#include "base/Error.h"
#include "base/WorkDirs.h"

namespace zz {
namespace {

// None and May never verify the certificate, so May accepts any certificate the server offers.
bool ChecksCertificate(TlsLevel level) {
    return level == TlsLevel::StartTls || level == TlsLevel::Tls;
}

bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    // Open failure gives false. An empty file gives true with an empty out.
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

// The system's bundle and the cafile as one PEM text. A blob given to libcurl
// takes the place of its built-in bundle file, so the bundle goes in too; the
// built-in folder of hashed certificates stays in use as it is.
std::string TrustedAuthorities(CURL* handle, const std::string& cafile) {
    std::string path = cafile;
    // ApplyTls only calls this with a non-empty cafile, so front() has a character to read. A
    // relative name is taken from the configuration directory.
    if (path.front() != '/')
        path = GetConfigDir() + path;
    std::string own;
    if (!ReadWhole(path, own))
        throw Error("Nie można odczytać pliku zaufanych certyfikatów (cafile) " + path);
    // Only the presence of one BEGIN marker is checked, not the validity of the certificates.
    if (own.find("-----BEGIN CERTIFICATE-----") == std::string::npos)
        throw Error("Plik zaufanych certyfikatów (cafile) " + path +
                    " nie zawiera certyfikatu w formacie PEM");
    std::string bundle;
    char* systemBundle = nullptr;
    // CURLINFO_CAINFO gives the path of the bundle libcurl would use by default.
    if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle)
        ReadWhole(systemBundle, bundle);  // a system without a bundle file trusts cafile alone
    if (!bundle.empty() && bundle.back() != '\n')
        bundle += '\n';
    return bundle + own;
}

}  // namespace

const char* TlsScheme(TlsProtocol protocol, TlsLevel level) {
    // StartTls and May also use the plain scheme and upgrade the connection later, so only Tls
    // counts as implicit.
    const bool implicit = level == TlsLevel::Tls;
    if (protocol == TlsProtocol::Smtp)
        return implicit ? "smtps" : "smtp";
    return implicit ? "ftps" : "ftp";
}

int TlsDefaultPort(TlsProtocol protocol, TlsLevel level) {
    const bool implicit = level == TlsLevel::Tls;
    // SMTP gives 465 or 25, and FTP gives 990 or 21.
    if (protocol == TlsProtocol::Smtp)
        return implicit ? 465 : 25;
    return implicit ? 990 : 21;
}

void ApplyTls(CURL* handle, TlsProtocol protocol, const TlsSettings& tls) {
    long useSsl = CURLUSESSL_NONE;
    switch (tls.level) {
        case TlsLevel::None:
            break;
        case TlsLevel::May:
            useSsl = CURLUSESSL_TRY;
            break;
        case TlsLevel::StartTls:
        case TlsLevel::Tls:
            // Also for implicit TLS: on FTP it keeps the data connections private.
            useSsl = CURLUSESSL_ALL;
            break;
    }
    curl_easy_setopt(handle, CURLOPT_USE_SSL, useSsl);
    if (protocol == TlsProtocol::Ftp)
        curl_easy_setopt(handle, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    const bool check = ChecksCertificate(tls.level);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, check ? 1L : 0L);
    // Level 2 also checks that the certificate matches the host name.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, check ? 2L : 0L);
    if (check && !tls.cafile.empty()) {
        const std::string pem = TrustedAuthorities(handle, tls.cafile);
        // CURL_BLOB_COPY makes libcurl take its own copy, since pem is destroyed when this block
        // ends.
        curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
    }
}

std::optional<std::string> TlsFailureText(CURLcode code, const std::string& detail) {
    // An empty detail adds nothing. Otherwise it is appended in parentheses to every message
    // below.
    const std::string why = detail.empty() ? std::string() : " (" + detail + ")";
    switch (code) {
        case CURLE_USE_SSL_FAILED:
            return "serwer nie oferuje szyfrowania TLS (STARTTLS / AUTH TLS), którego wymaga "
                   "ustawienie szyfrowania" +
                   why;
        case CURLE_PEER_FAILED_VERIFICATION:
            return "certyfikat serwera nie jest zaufany lub nie zgadza się z nazwą serwera" + why;
        case CURLE_SSL_CONNECT_ERROR:
            return "nieudane nawiązanie połączenia TLS z serwerem" + why;
        case CURLE_SSL_CACERT_BADFILE:
            return "nie można wczytać zaufanych certyfikatów" + why;
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return "błąd połączenia TLS" + why;
        default:
            // FailureText then falls back to the server's reply or to libcurl's own text.
            return std::nullopt;
    }
}

}  // namespace zz
