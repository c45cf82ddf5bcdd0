/*
 * Turns the buffered reply into Code, Format and Data, then maps Code to a result and an error.
 * The buffer is filled before ParseReply and emptied by it, so each call needs a new body.
 */
#include "online/net_data_filer.h"

#include "core/error_registry.h"
#include "core/string_utils.h"

TXNetDataFiler::TXNetDataFiler() : reply_(plat::New<plat::TMemoryStream>()) {}
TXNetDataFiler::~TXNetDataFiler() = default;

bool TXNetDataFiler::ParseReply() {
  namespace S = XCore::Strings;
  Code = 0;
  Format = 0;
  Data.clear();
  try {
    const std::string body(reinterpret_cast<const char*>(reply_->Memory()),
                           static_cast<size_t>(reply_->Size()));
    const std::string status =
        S::TextBetweenAnsi(S::OpenTag("cgi_status"), S::CloseTag("cgi_status"), body, 1);
    const int64_t code = S::TagInt64("code", status, 1);
    // The range is checked before narrowing; otherwise 257 would become 1 in a uint8_t and pass as
    // success.
    Code = code >= 0 && code <= 3 ? static_cast<uint8_t>(code) : 0;
    if (Code == 1) {
      const int64_t format = S::TagInt64("format", status, 1);
      Format = format >= 0 && format <= 3 ? static_cast<uint8_t>(format) : 2;
      Data = S::OuterTextBetweenAnsi(S::OpenTag("cgi_data"), S::CloseTag("cgi_data"), body, 1);
      if (Format == 1) Data = S::DecodeRadixText(Data, 25);
    }
  } catch (const std::exception&) {
    // Covers exceptions from the tag reading and the decoding alike; code 0 ends in errRead below.
    Code = 0;
  }
  bool ok = false;
  switch (Code) {
    case 1: ok = true; break;
    case 2:
      ok = true;
      XCore::Errors::ReplaceError(errNothingToFetch);
      break;
    case 3: XCore::Errors::ReplaceError(errServiceRefused); break;
    default: XCore::Errors::ReplaceError(errRead); break;
  }
  reply_->Clear();
  return ok;
}
