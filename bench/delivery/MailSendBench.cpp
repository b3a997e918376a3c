// Cost of sending one job's mail (three 10 KB attachments) with
// TExportSenderMail (GMime message, placeholders, libcurl SMTP with the reply
// trace) against a bare libcurl send of the same message bytes, both to the
// local SMTP peer on 127.0.0.1.
// Usage: delivery_bench [rounds]   (default 100)
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "base/WorkDirs.h"
#include "config/Config.h"
#include "delivery/MimeMessage.h"
#include "delivery/TExportSenderMail.h"
#include "tests/support/peers/SmtpPeer.h"
#include "tests/support/peers/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(const std::function<void()>& round) {
    const auto start = Clock::now();
    round();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `times` is taken by value and sorted. For an even count it picks the upper middle: with 4 values
// it takes index 2. `rounds` is at least 1, so the vectors are never empty.
double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Writes a length-prefixed text: byte 0 holds the length, the bytes follow, and the rest is zero.
// For example, "FIRMA" becomes 5,'F','I','R','M','A',0,…. The text must fit in M−1 bytes and its
// length in one byte.
template <std::size_t M>
void SetField(unsigned char (&field)[M], const std::string& ascii) {
    std::memset(field, 0, M);
    field[0] = static_cast<unsigned char>(ascii.size());
    std::memcpy(field + 1, ascii.data(), ascii.size());
}

// Read position of libcurl's upload within the message; `data` is not owned and must outlive the
// transfer.
struct Cursor {
    const std::string* data;
    std::size_t at = 0;
};

// libcurl read callback. It copies at most size×count bytes from `at` and returns 0 at the end,
// which ends the upload. For a 30000-byte message and a 16384-byte buffer it returns 16384, then
// 13616, then 0.
size_t Read(char* buffer, size_t size, size_t count, void* user) {
    auto* c = static_cast<Cursor*>(user);
    const std::size_t n = std::min(size * count, c->data->size() - c->at);
    std::memcpy(buffer, c->data->data() + c->at, n);
    c->at += n;
    return n;
}

// The same SMTP delivery with only libcurl: fixed envelope sender and recipient, and the URL path
// "localhost" as the domain libcurl greets the server with. Any failure exits with status 1.
void BareSend(int port, const std::string& message) {
    CURL* h = curl_easy_init();
    const std::string url = "smtp://127.0.0.1:" + std::to_string(port) + "/localhost";
    curl_slist* rcpt = curl_slist_append(nullptr, "<odbiorca@example.pl>");
    Cursor cursor{&message};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 2000L);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, "<biuro@firma.pl>");
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &Read);
    curl_easy_setopt(h, CURLOPT_READDATA, &cursor);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    if (curl_easy_perform(h) != CURLE_OK) {
        std::fprintf(stderr, "bare send failed\n");
        std::exit(1);
    }
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(h);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    zz::test::SmtpPeer peer;
    zz::test::TempFolder dir("zz-bench-job");
    // Three 10 KB files. Each byte is taken from the 23-character alphabet at (i·7 + first letter
    // of the name) mod 23, so the files differ. For "faktura.txt" at i=0 this is 102 mod 23 = 10,
    // which gives ';'.
    for (const char* name : {"faktura.txt", "dane.xml", "zestawienie.csv"}) {
        std::string bytes(10 * 1024, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>("abcdefghij;0123456789\r\n"[(i * 7 + name[0]) % 23]);
        std::ofstream(dir.Path() + name, std::ios::binary) << bytes;
    }

    // The whole structure is zeroed first, so every field that is not set below is empty.
    auto info = std::make_unique<TGenerateInfo>();
    std::memset(info.get(), 0, sizeof(TGenerateInfo));
    SetField(info->Dir, dir.Path());
    info->ExDok.DokKlasa = ZZ_KLASA_D;
    SetField(info->ExDok.Oew.Dokument, "FV/1/2024");
    info->ExDok.Oew.Data = 45322;
    SetField(info->JobInfo.Email, "Odbiorca <odbiorca@example.pl>");
    // These placeholders are filled by the sender. The build-only rounds further down use the
    // texts already filled in, so those rounds time MIME assembly alone.
    SetField(info->JobInfo.EmailSubject, "Dokumenty od firmy <FRMLOGO>: <DOKSYMBOL>");
    SetField(info->JobInfo.EmailMsg, "W zalaczeniu <DOKSYMBOL> z dnia <DOKDATA>.\r\n<FRMNAZWA>");
    SetField(info->JobInfo.FrmLogo, "FIRMA");
    SetField(info->JobInfo.FrmNazwa, "Firma Sp. z o.o.");

    zz::ConfigValues globals;
    globals.smtpsrv = "127.0.0.1";
    globals.smtpport = peer.Port();
    globals.smtpfrom = "biuro@firma.pl";

    // Each round makes a new sender and lists the folder again, so the listing is part of the
    // measured time.
    const auto viaSender = [&] {
        zz::TExportSenderMail mail(globals);
        mail.PrepareMessage(*info);
        for (const auto& name : zz::ListFiles(dir.Path(), "*"))
            mail.AddAttachment(dir.Path() + name);
        mail.SendMessage();
    };
    viaSender();  // warm-up, and the message that the bare send repeats
    // The bytes the peer received in the warm-up; the bare send repeats exactly these, so both
    // paths carry the same payload.
    const std::string message = peer.Messages().back().data;
    const auto bareSend = [&] { BareSend(peer.Port(), message); };
    bareSend();
    // Interleaved rounds: both see the same load of the shared machine.
    std::vector<double> senderTimes, bareTimes;
    for (int i = 0; i < rounds; ++i) {
        senderTimes.push_back(Ms(viaSender));
        bareTimes.push_back(Ms(bareSend));
    }
    // Timed after the send rounds and printed as "of which", a share of the sender's time with no
    // network involved.
    std::vector<double> buildTimes;
    for (int i = 0; i < rounds; ++i) {
        buildTimes.push_back(Ms([&] {
            zz::MimeMessage mime;
            mime.SetSender("biuro@firma.pl");
            mime.SetRecipients("Odbiorca <odbiorca@example.pl>");
            mime.SetSubject("Dokumenty od firmy FIRMA: FV/1/2024");
            mime.SetBody("W zalaczeniu FV/1/2024 z dnia 31.01.2024.\r\nFirma Sp. z o.o.");
            for (const auto& name : zz::ListFiles(dir.Path(), "*"))
                mime.AddAttachment(dir.Path() + name);
            // An empty result from `Write` is treated as a failed build and ends the run with
            // status 1.
            if (mime.Write().empty())
                std::exit(1);
        }));
    }
    const double sender = Median(senderTimes);
    const double bare = Median(bareTimes);

    std::printf("rounds: %d, message: %zu bytes (3 attachments of 10 KB)\n", rounds,
                message.size());
    std::printf("%-34s %10s\n", "send to 127.0.0.1 (median)", "ms");
    std::printf("%-34s %10.3f\n", "TExportSenderMail", sender);
    std::printf("%-34s %10.3f\n", "bare libcurl, same message", bare);
    // The sender's median over the bare median; for example, 3.0 ms against 1.5 ms prints 2.00.
    std::printf("%-34s %10.2f\n", "ratio", sender / bare);
    std::printf("%-34s %10.3f\n", "of which building the MIME message", Median(buildTimes));
    return 0;
}
