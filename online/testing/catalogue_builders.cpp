/*
 * Makes test data by filling the real catalogue and server collections and saving them through the
 * program's own writers. The resulting document can be passed through RadixText25 and then wrapped
 * by Reply to form a whole service answer.
 */
#include "online/testing/catalogue_builders.h"

#include "core/string_utils.h"
#include "core/xml_persistence.h"
#include "online/catalogue_filers.h"
#include "online/servers.h"
#include "platform/text.h"

namespace online::testing {

// Set the display name first, as CatalogueDocument does: the caption and the text are built from
// it.
void FillTocItem(TXTocItem& entry, const std::string& group, double date) {
  entry.GroupName = group;
  entry.TocDate = date;
  entry.TocData = "<version>5.1.0.0</version>";
  entry.Caption()->SetText(9, "Caption of " + entry.GetDisplayName());
  entry.Rtf()->SetText(9, "{\\rtf1 Text of " + entry.GetDisplayName() + "}");
  entry.Rtf()->SetText(7, "{\\rtf1 Text}");
  const std::string picture = "\x89PNG picture bytes \x01\x02";
  entry.Data()->DataStream()->WriteBuffer(picture.data(), static_cast<int64_t>(picture.size()));
  TXTocActionItem* action = entry.Actions()->Add();
  action->SetDisplayName("site");
  action->SetHit(xhtWeb);
  action->Args = "https://www.example.org/";
  action->LocCaption()->SetText(9, "Visit");
}

std::string CatalogueDocument(const std::vector<std::string>& names) {
  TXTocCollection catalogue;
  for (const auto& name : names) {
    TXTocItem* entry = catalogue.Add();
    entry->SetDisplayName(name);
    FillTocItem(*entry, "news", 45000);
  }
  std::string document;
  XPulse::Online::SaveCatalogue(catalogue, document);
  return document;
}

// The data goes in as given, so for format 1 the caller packs it with RadixText25 beforehand.
std::string Reply(int code, int format, const std::string& data) {
  return "<cgi_status><code>" + std::to_string(code) + "</code><format>" + std::to_string(format) +
         "</format></cgi_status><cgi_data>" + data + "</cgi_data>";
}

std::string RadixText25(const std::string& text) {
  std::string out;
  // 65 becomes the digits 2 and 15, since 2 * 25 + 15 = 65. Two digits reach 624 at most.
  for (char16_t unit : plat::Utf8ToUtf16(text)) out += XCore::Strings::IntToRadixAnsi(unit, 25, 2);
  return out;
}

std::string ServerListDocument(const std::vector<std::string>& domains) {
  TXServers servers;
  for (const auto& d : domains) servers.AddDomain(d);
  std::string text;
  XCore::Persistence::SaveObjectXMLText(&servers, false, text);
  return text;
}

}  // namespace online::testing
