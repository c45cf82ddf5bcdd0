// Any bytes as a service reply: no crash, no hang; only codes 1 and 2 succeed.
#include <cstdint>
#include <cstdlib>

#include "core/string_utils.h"
#include "online/net_data_filer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = plat::MakeOwned<TXNetDataFiler>();
  reply->Reply().WriteBuffer(data, static_cast<int64_t>(size));
  const bool ok = reply->ParseReply();
  if (ok != (reply->Code == 1 || reply->Code == 2) || reply->Format > 3 || reply->Reply().Size() != 0)
    abort();
  return 0;
}
