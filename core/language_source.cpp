/*
 * Turns the plain text source of a language pack into table entries and checks it against the ids
 * and argument counts that a header declares. ParseLanguageSource and ParseTextTable both walk
 * their input through ForEachLine and stop at the first bad line, whose number goes into the
 * error. FillTable passes the parsed texts on to a TXW, while CheckTextTable compares them with
 * the parsed header entries. The parsers empty their output list first, but after a failure it
 * still holds the entries read before the bad line.
 */
#include "core/language_source.h"

#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include "platform/text.h"

namespace XPulse::Lg {

namespace {

// Splits into lines numbered from 1, each without its line end.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  size_t start = 0;
  for (int line_no = 1; start < text.size(); ++line_no) {
    size_t end = text.find('\n', start);
    // A last line without a line end runs to the end of the text; start then becomes size + 1,
    // which ends the loop. A final line end therefore adds no empty line.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The callback returns false to stop the walk, which keeps a later line from overwriting the
    // first error.
    if (!f(line, line_no)) return;
  }
}

// The pattern is matched before the conversion, so stoul sees exactly eight hexadecimal digits: it
// cannot throw and the value fits 32 bits. Zero is refused because it stands for no id.
bool IsTableId(const std::string& token, uint32_t& id) {
  static const std::regex form("0[xX][0-9A-Fa-f]{8}");
  if (!std::regex_match(token, form)) return false;
  id = uint32_t(std::stoul(token.substr(2), nullptr, 16));
  return id != 0;
}

}  // namespace

bool ParseLanguageSource(std::string_view source, std::vector<TXLgSourceText>& texts,
                         std::string& error) {
  texts.clear();
  std::set<uint32_t> seen;
  bool ok = true;
  ForEachLine(source, [&](std::string_view line, int line_no) {
    if (line.empty() || line[0] == '#') return true;
    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line_no) + ": " + why;
      ok = false;
      return false;
    };
    const size_t eq = line.find('=');
    TXLgSourceText entry;
    entry.Line = line_no;
    // The missing "=" is tested first, since substr with npos would take the whole line for an id.
    if (eq == std::string_view::npos || (entry.Id = ParseTextId(line.substr(0, eq))) == 0)
      return fail("not a hexadecimal text id and \"=\"");
    // Ids are compared as numbers, so "2=" and "00000002=" count as the same id.
    if (!seen.insert(entry.Id).second) return fail("the id is listed twice");
    const std::string_view raw = line.substr(eq + 1);
    // The split was at the first "=", so the text may contain more of them. The four characters
    // a\nb become a, CR, LF, b. A backslash at the end of the line has no partner and is refused
    // as an unknown escape.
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
    return true;
  });
  return ok;
}

// Appends without clearing the table; AddText packs each text on the way in.
void FillTable(const std::vector<TXLgSourceText>& texts, TXW& table) {
  for (const TXLgSourceText& t : texts) table.AddText(t.Id, t.Text);
}

bool ParseTextTable(std::string_view header, std::vector<TXTextTableEntry>& entries,
                    std::string& error) {
  entries.clear();
  // `kName{id, args}`: the id token is taken whole so that a malformed one is caught.
  static const std::regex entry_form(R"(\b(k\w+)\{\s*([^,{}]*?)\s*,\s*(\d+)\s*\})");
  std::map<uint32_t, int> seen;
  bool ok = true;
  ForEachLine(header, [&](std::string_view line, int line_no) {
    std::match_results<std::string_view::const_iterator> m;
    // A line without an entry is skipped, so the rest of the header may hold any other code.
    if (!std::regex_search(line.begin(), line.end(), m, entry_form)) return true;
    TXTextTableEntry e{m[1].str(), 0, std::stoi(m[3].str()), line_no};
    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line_no) + ": " + why;
      ok = false;
      return false;
    };
    if (!IsTableId(m[2].str(), e.Id))
      return fail(e.Name + ": \"" + m[2].str() + "\" is not a text id of eight hexadecimal digits");
    // emplace keeps the line stored first, which the message then names beside the current one.
    if (const auto [it, added] = seen.emplace(e.Id, line_no); !added)
      return fail(e.Name + ": the id is listed twice (first on line " + std::to_string(it->second) +
                  ")");
    entries.push_back(std::move(e));
    return true;
  });
  return ok;
}

// Counts each "%" that is not half of a "%%" pair. In "100%% of %d" the pair is stepped over as
// one and the result is 1.
int CountPlaceholders(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    ++n;  // a conversion, or a lone "%" the formatter would refuse
  }
  return n;
}

// Works from the table to the texts: a text that no entry names is not reported. A missing text is
// blamed on the header's line, a wrong placeholder count on the source's line.
bool CheckTextTable(const std::vector<TXLgSourceText>& texts, const std::string& source_name,
                    const std::vector<TXTextTableEntry>& table, const std::string& table_name,
                    std::string& error) {
  std::map<uint32_t, const TXLgSourceText*> by_id;
  // The map points into the caller's vector, which must not change while the map is in use.
  for (const TXLgSourceText& t : texts) by_id.emplace(t.Id, &t);
  for (const TXTextTableEntry& e : table) {
    // Eight digits and the closing null.
    char id[9];
    std::snprintf(id, sizeof id, "%08X", e.Id);
    const auto it = by_id.find(e.Id);
    if (it == by_id.end()) {
      error = table_name + ":" + std::to_string(e.Line) + ": " + e.Name + " (" + id +
              ") has no text in " + source_name;
      return false;
    }
    const int found = CountPlaceholders(it->second->Text);
    if (found != e.Args) {
      error = source_name + ":" + std::to_string(it->second->Line) + ": text " + id + " has " +
              std::to_string(found) + " placeholder(s), but " + e.Name + " in " + table_name +
              " is formatted with " + std::to_string(e.Args) + " argument(s)";
      return false;
    }
  }
  return true;
}

}  // namespace XPulse::Lg
