// Any word stream of a received language pack loads in time and every text
// decodes without harm; the table written again reads back the same.
#include <cstdlib>
#include <cstring>

#include "core/language_table.h"
#include "platform/testing/fuzz_deadline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  plat::TMemoryStream words;
  words.SetSize(static_cast<int64_t>(size));
  if (size) std::memcpy(words.Memory(), data, size);
  TXW table;
  if (!table.LoadFromStream(words)) std::abort();
  for (int i = 0; i < table.Count(); ++i) table.GetText(table.Items(i).Key);

  plat::TMemoryStream again;
  table.SaveToStream(again);
  again.SetPosition(0);
  TXW back;
  if (!back.LoadFromStream(again) || back.Count() != table.Count()) std::abort();
  for (int i = 0; i < table.Count(); ++i)
    if (back.Items(i).Key != table.Items(i).Key || back.Items(i).Value != table.Items(i).Value)
      std::abort();
  return 0;
}
