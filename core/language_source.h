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
};

namespace XPulse::Lg {

// False, with the line named in `error`, for a line that is no entry, an id
// that is not hexadecimal or is 0, a duplicate id, an unknown escape or text
// that is not UTF-8.
bool ParseLanguageSource(std::string_view source, std::vector<TXLgSourceText>& texts,
                         std::string& error);
// The texts as a table, in source order.
void FillTable(const std::vector<TXLgSourceText>& texts, TXW& table);

}  // namespace XPulse::Lg
