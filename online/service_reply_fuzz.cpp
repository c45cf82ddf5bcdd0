// Any bytes as a service reply: no crash, no hang; only codes 1 and 2
// succeed, and a reply that fails says why (a code). The data of a reply
// that succeeds, sent again in a reply of the same format, reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error_registry.h"
#include "core/string_utils.h"
#include "online/net_data_filer.h"
#include "platform/testing/fuzz_deadline.h"
#include "platform/text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The data as the service packs it for the format; false when a UTF-16
// code unit does not fit two radix-25 digits.
bool Packed(const std::string& data, uint8_t format, std::string& packed) {
  packed.clear();
  if (format != 1) {
    packed = data;
    return true;
  }
  for (char16_t unit : plat::Utf8ToUtf16(data)) {
    if (unit >= 25 * 25) return false;
    packed += XCore::Strings::IntToRadixAnsi(unit, 25, 2);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::testing::TFuzzDeadline deadline;
  auto reply = plat::MakeOwned<TXNetDataFiler>();
  reply->Reply().WriteBuffer(data, static_cast<int64_t>(size));
  XCore::Errors::ClearError();
  const bool ok = reply->ParseReply();
  Check(ok == (reply->Code == 1 || reply->Code == 2) && reply->Format <= 3 &&
        reply->Reply().Size() == 0);
  Check(ok || XCore::Errors::GetErrorCode() != 0);

  std::string packed;
  if (reply->Code != 1 || !Packed(reply->Data, reply->Format, packed)) return 0;
  const std::string again = "<cgi_status><code>1</code><format>" + std::to_string(reply->Format) +
                            "</format></cgi_status><cgi_data>" + packed + "</cgi_data>";
  auto back = plat::MakeOwned<TXNetDataFiler>();
  back->Reply().WriteBuffer(again.data(), static_cast<int64_t>(again.size()));
  Check(back->ParseReply() && back->Code == 1 && back->Format == reply->Format &&
        back->Data == reply->Data);
  return 0;
}
