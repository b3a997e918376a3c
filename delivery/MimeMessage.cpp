/*
 * Builds an outgoing e-mail with GMime and writes it as one CRLF text. Sender, recipients and
 * subject go into the GMimeMessage headers as soon as they are set. The body bytes and the
 * attachment paths are only kept, and Write turns them into MIME parts. Address texts pass through
 * ControlsToBlanks and then SemicolonsToCommas before GMime parses them, and UseCharset gives
 * every parsed address windows-1250. A subject that is not plain ASCII, and any attachment name
 * that does not fit a short quoted form, are written here as raw header values in Windows-1250
 * bytes.
 */
#include "delivery/MimeMessage.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/Encoding.h"
#include "base/Error.h"
#include "base/JobFiles.h"

namespace zz {
namespace {

void GMimeInit() {
    static std::once_flag once;
    // Both ParseList and the constructor call this; call_once makes g_mime_init run once even when
    // several threads get here together.
    std::call_once(once, [] { g_mime_init(); });
}

template <typename T>
struct GObjectDeleter {
    void operator()(T* object) const {
        if (object)
            g_object_unref(object);
    }
};
// Each GPtr owns one reference. Objects handed to GMime adders and setters are released
// afterwards, on the understanding that GMime keeps its own reference.
template <typename T>
using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// GMime reads ';' as the end of a group; here it separates addresses like ','.
std::string SemicolonsToCommas(const std::string& list) {
    // Only top-level semicolons are turned into commas; the scan tracks quoted strings, comments
    // and angle brackets. In "\"Kowal; Jan\" <a@b>; c@d" only the last semicolon changes. A
    // backslash inside quotes skips the character after it, and an unmatched ')' or '>' is
    // ignored.
    std::string out = list;
    bool quoted = false;
    int angle = 0, comment = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++comment;
        } else if (c == ')' && comment > 0) {
            --comment;
        } else if (c == '<') {
            ++angle;
        } else if (c == '>' && angle > 0) {
            --angle;
        } else if (c == ';' && angle == 0 && comment == 0) {
            out[i] = ',';
        }
    }
    return out;
}

// Declared ahead because ParseList uses it before its definition below.
std::string ControlsToBlanks(const std::string& utf8);

GPtr<InternetAddressList> ParseList(const std::string& text) {
    GMimeInit();
    // Control characters become blanks first, so a line break between two addresses still
    // separates them when semicolons are read as list separators.
    const std::string prepared = SemicolonsToCommas(ControlsToBlanks(text));
    // Callers check the returned list for null before using it.
    return GPtr<InternetAddressList>(internet_address_list_parse(nullptr, prepared.c_str()));
}

// Groups are flattened recursively into their members. Mailboxes with an empty address, such as
// "<>", are skipped.
void CollectMailboxes(InternetAddressList* list, std::vector<std::string>& out) {
    if (!list)
        return;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
            if (addr && *addr)
                out.emplace_back(addr);
        } else if (INTERNET_ADDRESS_IS_GROUP(a)) {
            CollectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out);
        }
    }
}

// Control characters (C0, DEL and the C1 range) would break a header line or
// hide part of a name; they are dropped.
std::string WithoutControls(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Tabs and line breaks fall under c < 32 and are dropped as well.
        if (c < 32 || c == 127)
            continue;
        // U+0080..U+009F are 0xC2 0x80..0x9F in UTF-8.
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // Skips both bytes of the C1 character.
            ++i;
            continue;
        }
        out += utf8[i];
    }
    return out;
}

// Each run of control characters becomes one blank, so that a line break
// between two addresses still separates them.
std::string ControlsToBlanks(const std::string& utf8) {
    std::string out;
    bool inRun = false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                        static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (c < 32 || c == 127 || c1) {
            if (c1)
                ++i;
            // One blank stands for a whole run, so "a@b\r\nc@d" becomes "a@b c@d".
            if (!inRun)
                out += ' ';
            inRun = true;
            continue;
        }
        inRun = false;
        out += utf8[i];
    }
    return out;
}

// Every address of the list gets the program's charset and a display name
// without control characters.
void UseCharset(InternetAddressList* list) {
    for (int i = 0; list && i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        internet_address_set_charset(a, MimeMessage::kCharset);
        if (const char* name = internet_address_get_name(a)) {
            const std::string clean = Trim(WithoutControls(name));
            // A name that is empty once trimmed is removed, and the address is then written
            // without a display name.
            internet_address_set_name(a, clean.empty() ? nullptr : clean.c_str());
        }
        if (INTERNET_ADDRESS_IS_GROUP(a))
            UseCharset(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)));
    }
}

// The domain of the sender's address for the Message-Id, when it is a plain
// host name; otherwise a name that cannot belong to anyone.
std::string MessageIdDomain(const std::string& address) {
    const auto at = address.rfind('@');
    const std::string domain = at == std::string::npos ? std::string() : address.substr(at + 1);
    const bool plain = !domain.empty() && domain.front() != '.' && domain.back() != '.' &&
                       std::all_of(domain.begin(), domain.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '-' || c == '.';
                       });
    return plain ? domain : "zavuzada.invalid";
}

bool IsPlainAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 127 || (c < 32 && c != '\t'))
            return false;
    // A plain subject holding "=?" would look like the start of an encoded word, so such a subject
    // takes the encoded path too.
    return text.find("=?") == std::string::npos;
}

// File names on disk are UTF-8 when they decode as such, else Windows-1250 bytes.
std::string FileNameText(const std::string& name) {
    if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
        return name;
    return FromCp1250(name);
}

std::string BaseName(const std::string& path) {
    // Only '/' separates folders here.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

GPtr<GMimeObject> MakeTextPart(const std::string& cp1250Text) {
    GPtr<GMimeTextPart> part(g_mime_text_part_new_with_subtype("plain"));
    GPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(cp1250Text.data(), cp1250Text.size()));
    GPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part.get()), content.get());
    g_mime_text_part_set_charset(part.get(), MimeMessage::kCharset);
    // The encoding is chosen from the actual bytes under a 7-bit constraint, so a text with
    // Windows-1250 letters gets an encoding that survives 7-bit transport.
    g_mime_part_set_content_encoding(GMIME_PART(part.get()),
                                     g_mime_part_get_best_content_encoding(
                                         GMIME_PART(part.get()), GMIME_ENCODING_CONSTRAINT_7BIT));
    // release hands the part's single reference over to the returned pointer.
    return GPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

// The raw value of "Content-Disposition: attachment; filename...": a short
// plain name quoted, any other name in RFC 2231 segments of Windows-1250
// bytes, one segment per line.
std::string DispositionValue(const std::string& utf8Name) {
    const std::string plain = " attachment; filename=\"" + utf8Name + "\"";
    const bool quotable = std::all_of(utf8Name.begin(), utf8Name.end(), [](unsigned char c) {
        return c >= 32 && c < 127 && c != '"' && c != '\\';
    });
    if (quotable && std::string("Content-Disposition:").size() + plain.size() <= 78)
        return plain + "\n";
    // Letters, digits and "!#$&+-.^_`|~" stand for themselves; each other
    // byte is %XX. A line " filename*N*=" + segment + ";" stays within 78
    // characters; the first segment also carries "windows-1250''".
    const std::string charsetPrefix = std::string(MimeMessage::kCharset) + "''";
    // Fifteen is " filename*NN*=" (14 characters) plus ";". That leaves 63 characters per segment,
    // or 49 for the first one, because "windows-1250''" takes 14.
    constexpr std::size_t kLine = 78, kLead = 15;  // " filename*NN*=" and ";"
    const std::string bytes = ToCp1250(utf8Name);
    std::vector<std::string> segments(1);
    for (unsigned char c : bytes) {
        char piece[4];
        if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c))
            std::snprintf(piece, sizeof piece, "%c", c);
        else
            std::snprintf(piece, sizeof piece, "%%%02X", c);
        const std::size_t room = kLine - kLead - (segments.size() == 1 ? charsetPrefix.size() : 0);
        // A %XX triple is never split between segments. A new segment starts whenever the next
        // piece would exceed the room.
        if (segments.back().size() + std::strlen(piece) > room)
            segments.emplace_back();
        segments.back() += piece;
    }
    std::string value = " attachment";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Each segment begins a folded line, numbered from 0.
        value += ";\n filename*" + std::to_string(i) + "*=";
        if (i == 0)
            value += charsetPrefix;
        value += segments[i];
    }
    return value + "\n";
}

GPtr<GMimeObject> MakeAttachment(const std::string& path) {
    // A regular file only: never a link's target or an endless device.
    JobFile file = OpenJobFile(path);
    GPtr<GMimeStream> stream(g_mime_stream_fs_new(file.Release()));  // owns fd from here
    GPtr<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
    GPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part.get(), content.get());
    // The name is the base name, decoded to UTF-8, with control characters removed and blanks
    // trimmed. If nothing is left, "plik" is used.
    std::string name = Trim(WithoutControls(FileNameText(BaseName(path))));
    if (name.empty())
        name = "plik";
    // GMime does not keep a long or encoded file name within 78 characters
    // per line; the disposition is written here instead (RFC 2231 segments).
    g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "attachment");
    // Setting the disposition first makes the header exist, so its raw value can then be replaced.
    GMimeHeader* header = g_mime_header_list_get_header(
        g_mime_object_get_header_list(GMIME_OBJECT(part.get())), "Content-Disposition");
    g_mime_header_set_raw_value(header, DispositionValue(name).c_str());
    // Attachments are always Base64, whatever their content.
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    return GPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

}  // namespace

std::string EncodeHeaderWords(const std::string& utf8) {
    // 36 bytes give 48 Base64 characters, a word of 67: with "Subject: " in
    // front the first line keeps within 78 characters.
    constexpr std::size_t kChunk = 36;
    const std::string bytes = ToCp1250(utf8);
    std::string out;
    // Windows-1250 has one byte per character, so a chunk never splits a letter. A 40-byte subject
    // gives two words, of 36 and 4 bytes, and an empty one gives "".
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        const std::string piece = bytes.substr(at, kChunk);
        gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(piece.data()), piece.size());
        // Each further word goes on a continuation line that starts with a blank.
        if (!out.empty())
            out += "\n ";
        out += std::string("=?") + MimeMessage::kCharset + "?B?" + b64 + "?=";
        g_free(b64);
    }
    return out;
}

MimeMessage::MimeMessage() {
    GMimeInit();
    message_ = g_mime_message_new(TRUE);
}

MimeMessage::~MimeMessage() {
    // Drops the one reference the constructor took.
    if (message_)
        g_object_unref(message_);
}

void MimeMessage::SetSender(const std::string& address) {
    InternetAddressList* from = g_mime_message_get_from(message_);
    // Clearing first makes a second call replace the sender rather than add one.
    internet_address_list_clear(from);
    auto parsed = ParseList(address);
    // Only the first parsed entry is used, and only when it is a single mailbox, not a group.
    if (parsed && internet_address_list_length(parsed.get()) > 0 &&
        INTERNET_ADDRESS_IS_MAILBOX(internet_address_list_get_address(parsed.get(), 0))) {
        UseCharset(parsed.get());
        internet_address_list_add(from, internet_address_list_get_address(parsed.get(), 0));
    } else if (const std::string bare = Trim(ControlsToBlanks(address));
               !bare.empty() && bare != "<>") {
        GPtr<InternetAddress> mailbox(internet_address_mailbox_new(nullptr, bare.c_str()));
        internet_address_list_add(from, mailbox.get());
    }  // a blank or null sender leaves the message without one
}

void MimeMessage::SetRecipients(const std::string& addressList) {
    InternetAddressList* to = g_mime_message_get_addresses(message_, GMIME_ADDRESS_TYPE_TO);
    // Clearing first makes a repeated call replace the list. Groups are appended as they are, and
    // RecipientAddresses flattens them.
    internet_address_list_clear(to);
    auto parsed = ParseList(addressList);
    if (parsed) {
        UseCharset(parsed.get());
        internet_address_list_append(to, parsed.get());
    }
}

void MimeMessage::SetSubject(const std::string& subject) {
    if (IsPlainAscii(subject)) {
        g_mime_message_set_subject(message_, subject.c_str(), nullptr);
        return;
    }
    // GMime would name the charset by its iconv alias; the message must say windows-1250.
    g_mime_message_set_subject(message_, "", nullptr);
    GMimeHeader* header = g_mime_header_list_get_header(
        g_mime_object_get_header_list(GMIME_OBJECT(message_)), "Subject");
    g_mime_header_set_raw_value(header, (" " + EncodeHeaderWords(subject) + "\n").c_str());
}

void MimeMessage::SetBody(const std::string& text) {
    // Line breaks of any kind become the message's own (CRLF when written).
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both "\r\n" and a lone "\r" become "\n"; a "\n" is kept as it is.
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines += '\n';
        } else {
            lines += text[i];
        }
    }
    // The text is converted once here, so Write works on ready Windows-1250 bytes.
    body_ = ToCp1250(lines);
}

void MimeMessage::AddAttachment(const std::string& path) {
    // Only the path is kept. The file is opened in Write, where any failure to read it is thrown.
    attachments_.push_back(path);
}

std::string MimeMessage::SenderAddress() const {
    std::vector<std::string> out;
    CollectMailboxes(g_mime_message_get_from(message_), out);
    // The first mailbox found, or "" when the message has no sender.
    return out.empty() ? std::string() : out.front();
}

std::vector<std::string> MimeMessage::RecipientAddresses() const {
    std::vector<std::string> out;
    CollectMailboxes(g_mime_message_get_addresses(message_, GMIME_ADDRESS_TYPE_TO), out);
    return out;
}

std::string MimeMessage::Write() const {
    // The part tree is built anew on each call, so an attachment file is read again every time.
    // Setting the MIME part replaces the tree of an earlier call.
    GPtr<GMimeObject> text = MakeTextPart(body_);
    if (attachments_.empty()) {
        g_mime_message_set_mime_part(message_, text.get());
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), text.get());
        for (const auto& path : attachments_)
            g_mime_multipart_add(mixed.get(), MakeAttachment(path).get());
        g_mime_message_set_mime_part(message_, GMIME_OBJECT(mixed.get()));
    }
    // The Date header is refreshed on every call. The Message-Id is made only when missing, with
    // the domain taken from the sender's address.
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message_, now);
    g_date_time_unref(now);
    if (!g_mime_message_get_message_id(message_)) {
        gchar* id = g_mime_utils_generate_message_id(MessageIdDomain(SenderAddress()).c_str());
        g_mime_message_set_message_id(message_, id);
        g_free(id);
    }

    // Cloning from null gives a copy of GMime's default options; only its newline format is
    // changed, and the copy is freed after writing.
    GMimeFormatOptions* format = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    const gssize written = g_mime_object_write_to_stream(GMIME_OBJECT(message_), format, out.get());
    g_mime_format_options_free(format);
    if (written < 0)
        throw Error(std::string("Błąd zapisu wiadomości: ") + std::strerror(errno));
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    // The bytes are copied out before the stream pointer goes out of scope and frees them.
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

}  // namespace zz

namespace zz {

std::string MimeMessage::MessageId() const {
    const char* id = g_mime_message_get_message_id(message_);
    // Empty as long as no Message-Id has been set.
    return id ? id : "";
}

}  // namespace zz
