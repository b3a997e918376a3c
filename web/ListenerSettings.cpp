/*
 * Turns httpaddr, httpcert, httpkey and httpinsecure into listener options and reads the PEM files
 * into memory. Checks run in this order: the address, the cert/key pair, the files, then the
 * exposure rule, and the first failure throws.
 */
#include "web/ListenerSettings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/Error.h"
#include "base/WorkDirs.h"

namespace zz {
namespace {

std::string ReadPem(const std::string& key, std::string path) {
    // Only nonempty paths reach here, so front() has a character; a relative path is joined to the
    // config folder.
    if (path.front() != '/') {
        path = GetConfigDir() + path;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
        const int error = errno;
        throw Error("Nie można odczytać pliku " + key + " " + path +
                    (error ? ": " + std::string(std::strerror(error)) : std::string()));
    }
    return text.str();
}

}  // namespace

HttpListenerOptions ListenerSettings(const ConfigValues& config) {
    HttpListenerOptions options;
    options.address = HttpAddress::Parse(config.httpaddr);
    if (config.httpcert.empty() != config.httpkey.empty()) {
        throw Error(
            "Nasłuch HTTP: ustaw oba klucze httpcert i httpkey (certyfikat i klucz "
            "prywatny w plikach PEM) albo żaden");
    }
    if (!config.httpcert.empty()) {
        options.certPem = ReadPem("httpcert", config.httpcert);
        options.keyPem = ReadPem("httpkey", config.httpkey);
    }
    if (!options.address.IsLoopback() && options.certPem.empty() && !config.httpinsecure) {
        throw Error("Nasłuch HTTP na " + options.address.ToString() +
                    " jest dostępny spoza tego komputera: hasła i sesje panelu szłyby siecią "
                    "jawnie. Ustaw TLS (httpcert, httpkey) albo świadomie httpinsecure=1, "
                    "albo nasłuchuj na 127.0.0.1");
    }
    return options;
}

}  // namespace zz
