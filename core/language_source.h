// The plain source from which the build writes a language pack: one text a
// line as "hexid=text" in UTF-8, where "\n" stands for a line break (stored
// as CR LF) and "\\" for a backslash; blank lines and lines starting with
// "#" are comments. The texts reach the pack's word stream through the
// language table's own writer, so the tool and the programs share one form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/language_table.h"

struct TXLgSourceText {
  uint32_t Id = 0;
  std::string Text;
  int Line = 0;  // in the source, for messages
};

// One entry of a table of text ids that code declares in a header, one a
// line as `kName{0x8600DE2A, 1}`: the id and the number of arguments its
// callers format it with.
struct TXTextTableEntry {
  std::string Name;
  uint32_t Id = 0;
  int Args = 0;
  int Line = 0;
};

namespace XPulse::Lg {

// False, with the line named in `error`, for a line that is no entry, an id
// that is not hexadecimal or is 0, a duplicate id, an unknown escape or text
// that is not UTF-8.
bool ParseLanguageSource(std::string_view source, std::vector<TXLgSourceText>& texts,
                         std::string& error);
// The texts as a table, in source order.
void FillTable(const std::vector<TXLgSourceText>& texts, TXW& table);

// The entries of a header's id table; false, with the line named in
// `error`, for an id that is not eight hexadecimal digits or is 0, or an id
// listed twice.
bool ParseTextTable(std::string_view header, std::vector<TXTextTableEntry>& entries,
                    std::string& error);
// The arguments the safe formatter would fill in the text ("%%" is none).
int CountPlaceholders(std::string_view text);
// False, with "file:line: why" in `error`, when an entry has no text in the
// source or its text has other placeholders than the entry's arguments.
bool CheckTextTable(const std::vector<TXLgSourceText>& texts, const std::string& source_name,
                    const std::vector<TXTextTableEntry>& table, const std::string& table_name,
                    std::string& error);

}  // namespace XPulse::Lg
