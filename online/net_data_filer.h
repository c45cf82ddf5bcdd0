// The service's reply: a status block ("cgi_status" with "code" and
// "format") and a data block ("cgi_data", from its first opening tag to its
// last closing tag, so the data may hold those tags itself), packed as
// radix-25 text when the format says so.
#pragma once

#include <cstdint>
#include <string>

#include "core/object_model.h"
#include "platform/stream.h"

class TXNetDataFiler : public TXObject {
  PLAT_CLASS(TXNetDataFiler, TXObject)

 public:
  TXNetDataFiler();
  ~TXNetDataFiler() override;

  // The HTTP client writes the reply body here.
  plat::TMemoryStream& Reply() { return *reply_; }
  uint8_t Code = 0;
  uint8_t Format = 0;
  std::string Data;

  // Code 1 succeeds; 2 succeeds and leaves -1 (nothing new); 3 fails with
  // 1003; anything else fails with 44. The reply buffer is emptied.
  bool ParseReply();

  // The largest reply the service may send.
  static constexpr int64_t kMaxReply = 8 << 20;

 private:
  plat::Owned<plat::TMemoryStream> reply_;
};
