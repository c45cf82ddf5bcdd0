#include "core/language_source.h"

#include <set>

#include "platform/text.h"

namespace XPulse::Lg {

namespace {

bool ParseHexId(std::string_view name, uint32_t& id) {
  if (name.empty() || name.size() > 8) return false;
  id = 0;
  for (char c : name) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    id = id * 16 + uint32_t(d);
  }
  return id != 0;
}

}  // namespace

bool ParseLanguageSource(std::string_view source, std::vector<TXLgSourceText>& texts,
                         std::string& error) {
  texts.clear();
  std::set<uint32_t> seen;
  size_t start = 0;
  for (int line_no = 1; start < source.size(); ++line_no) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line_no) + ": " + why;
      return false;
    };
    const size_t eq = line.find('=');
    TXLgSourceText entry;
    if (eq == std::string_view::npos || !ParseHexId(line.substr(0, eq), entry.Id))
      return fail("not a hexadecimal text id and \"=\"");
    if (!seen.insert(entry.Id).second) return fail("the id is listed twice");
    const std::string_view raw = line.substr(eq + 1);
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        entry.Text += raw[i];
      } else if (i + 1 < raw.size() && raw[i + 1] == 'n') {
        entry.Text += "\r\n";
        ++i;
      } else if (i + 1 < raw.size() && raw[i + 1] == '\\') {
        entry.Text += '\\';
        ++i;
      } else {
        return fail("unknown escape");
      }
    }
    if (!plat::IsValidUtf8(entry.Text)) return fail("not UTF-8");
    texts.push_back(std::move(entry));
  }
  return true;
}

void FillTable(const std::vector<TXLgSourceText>& texts, TXW& table) {
  for (const TXLgSourceText& t : texts) table.AddText(t.Id, t.Text);
}

}  // namespace XPulse::Lg
