#pragma once
// The few text forms the dashboard's pages need: HTML escaping for every
// text that comes from the database, a partner's server or a request, URL
// encoding for links, and the fields of a posted form.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

// & < > " ' as entities: safe in element text and in quoted attributes.
std::string Html(std::string_view text);
// Percent-encoding of everything but unreserved characters, for a query value.
std::string UrlValue(std::string_view text);

// The fields of an application/x-www-form-urlencoded body; a field given
// several times (check boxes) keeps every value in order.
using FormFields = std::multimap<std::string, std::string>;
FormFields ParseForm(std::string_view body);
std::string FormValue(const FormFields& fields, const std::string& name);
std::vector<std::string> FormValues(const FormFields& fields, const std::string& name);

}  // namespace zz
