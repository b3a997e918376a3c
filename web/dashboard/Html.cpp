/*
 * Escapes text for HTML, percent-encodes query values and splits urlencoded form bodies; ParseForm
 * decodes each name and value with FormDecode, and FormValue or FormValues read them back by name.
 */
#include "web/dashboard/Html.h"

namespace zz {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// '+' becomes a space and "%2B" becomes '+'; a '%' that is not followed by two hex digits, as in
// "%zz" or a trailing "%4", is kept as it is.
std::string FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string Html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UrlValue(std::string_view text) {
    // Every byte outside the unreserved set becomes %XX of its unsigned value: a space becomes
    // "%20" and '/' becomes "%2F".
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // The unsigned cast keeps bytes of 128 and above positive, so u >> 4 and u & 15 both index
        // kHex within 0 to 15.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

FormFields ParseForm(std::string_view body) {
    FormFields fields;
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        // An empty pair, as between "&&", is skipped, and a pair with no '=' gets an empty value:
        // "id=1&&id=2&x" yields id twice and x empty.
        if (pair.empty()) {
            continue;
        }
        const std::size_t eq = pair.find('=');
        fields.emplace(FormDecode(pair.substr(0, eq)),
                       eq == std::string_view::npos ? "" : FormDecode(pair.substr(eq + 1)));
    }
    return fields;
}

std::string FormValue(const FormFields& fields, const std::string& name) {
    const auto it = fields.find(name);
    // An absent name gives an empty string, the same as a field that was sent empty.
    return it == fields.end() ? std::string() : it->second;
}

std::vector<std::string> FormValues(const FormFields& fields, const std::string& name) {
    std::vector<std::string> values;
    // The multimap keeps equal names in insertion order, so checked boxes come back in the order
    // the form posted them.
    const auto [first, last] = fields.equal_range(name);
    for (auto it = first; it != last; ++it) {
        values.push_back(it->second);
    }
    return values;
}

}  // namespace zz
