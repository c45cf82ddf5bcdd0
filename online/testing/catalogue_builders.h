// Builders of what the maker's service answers, for the tests and the fuzz
// seeds: catalogue entries, catalogue documents and replies, server lists.
#pragma once

#include <string>
#include <vector>

#include "online/catalogue.h"

namespace online::testing {

// An entry with an English caption and RTF, a picture and one web action.
void FillTocItem(TXTocItem& entry, const std::string& group, double date);
// The catalogue document of entries named by `names`, each filled as above.
std::string CatalogueDocument(const std::vector<std::string>& names);
// "<cgi_status><code>C</code><format>F</format></cgi_status><cgi_data>D</cgi_data>".
std::string Reply(int code, int format, const std::string& data);
// Each UTF-16 code unit of the UTF-8 text as two radix-25 digits.
std::string RadixText25(const std::string& text);
// The XML document of a server list.
std::string ServerListDocument(const std::vector<std::string>& domains);

}  // namespace online::testing
