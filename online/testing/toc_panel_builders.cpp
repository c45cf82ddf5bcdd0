/*
 * Adds entries, actions and groups to a catalogue in single calls, and makes pictures and rich
 * text of a chosen size, so that panel tests can control how much there is to lay out.
 */
#include "online/testing/toc_panel_builders.h"

#include "platform/graphics.h"
#include "platform/png.h"
#include "platform/stream.h"

namespace online::testing {

// Draws a plain bitmap, encodes it as PNG in memory and loads it under the class name "TPngImage",
// so the entry holds real image data and not placeholder bytes.
void SetPicture(TXTocItem& entry, int width, int height) {
  plat::TBitmap bitmap;
  bitmap.SetSize(width, height);
  bitmap.Canvas().Brush.Color = 0x3080C0;
  bitmap.Canvas().FillRect(plat::Rect(0, 0, width, height));
  plat::TPngImage png;
  png.Assign(bitmap);
  plat::Owned<plat::TMemoryStream> data(plat::New<plat::TMemoryStream>());
  png.SaveToStream(*data);
  entry.Data()->LoadFromStream("TPngImage", *data);
}

std::string RtfParagraphs(int count) {
  std::string rtf = "{\\rtf1\\ansi ";
  // The space after each \par ends the control word and is not shown. A count of 0 still gives a
  // complete, empty document.
  for (int i = 1; i <= count; ++i) rtf += "Paragraph " + std::to_string(i) + "\\par ";
  return rtf + "}";
}

TXTocItem* AddEntry(TXTocCollection& catalogue, const std::string& name, const std::string& group,
                    double date, const std::string& rtf) {
  TXTocItem* entry = catalogue.Add();
  entry->SetDisplayName(name);
  entry->GroupName = group;
  entry->TocDate = date;
  entry->Caption()->SetText(9, "Caption of " + name);
  if (!rtf.empty()) entry->Rtf()->SetText(9, rtf);
  return entry;
}

TXTocActionItem* AddAction(TXTocItem& entry, const std::string& name, const std::string& caption,
                           TXHitType hit, int control_type, const std::string& argument) {
  TXTocActionItem* action = entry.Actions()->Add();
  action->SetDisplayName(name);
  action->SetHit(hit);
  action->ControlType = control_type;
  action->LocCaption()->SetText(9, caption);
  if (!argument.empty()) action->Argument()->SetText(9, argument);
  return action;
}

// Member entries refer to this group by `name`; the caption is its visible title.
void AddGroupEntry(TXTocCollection& catalogue, const std::string& name, const std::string& caption,
                   double date) {
  TXTocItem* entry = catalogue.Add();
  entry->SetDisplayName(name);
  entry->GroupName = "group";
  entry->TocDate = date;
  entry->Caption()->SetText(9, caption);
}

}  // namespace online::testing
