// Any word stream of a received language pack loads and every text decodes
// without harm.
#include <cstring>

#include "core/language_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TMemoryStream words;
  words.SetSize(static_cast<int64_t>(size));
  if (size) std::memcpy(words.Memory(), data, size);
  TXW table;
  table.LoadFromStream(words);
  for (int i = 0; i < table.Count(); ++i) table.GetText(table.Items(i).Key);
  return 0;
}
