/*
 * Builds three columns, each a kind check above a grouped check list, and moves their state to and
 * from the file-type filter. The extension tables give the rows, and each row's caption later
 * serves as the key from which its flag name is made. An init notification copies the filter into
 * the checks, and the update notification for leaving the page copies them back. Both directions
 * look the filter up afresh and do nothing without one.
 */
#include "wizard/file_types_page.h"

#include <span>

#include "core/notifications.h"
#include "recovery/scan_format.h"
#include "ui/generic_dialogs.h"

namespace {

// One column of the page: its kind's extensions, how many of them lead as
// the common ones, and where it stands.
struct TKindColumn {
  // A view of the extension table, not a copy.
  std::span<const char* const> Extensions;
  int Common;
  // Shared by the check and the list below it. The columns start 197 apart and are 190 wide, which
  // leaves a gap of 7.
  int Left;
  const char* Caption;
};

// Any index other than 0 or 1 gives the audio column.
TKindColumn Column(int index) {
  switch (index) {
    case 0: return {ImageExtensions(), 10, 12, "Image file types"};
    case 1: return {VideoExtensions(), 4, 209, "Video file types"};
    default: return {AudioExtensions(), 2, 406, "Audio file types"};
  }
}

// ".jpg" -> "_jpg", the filter's flag for it.
std::string FlagName(const std::string& extension) { return "_" + extension.substr(1); }

// The frame owns the view, but the group box is its parent, so the box must exist before this is
// called.
TXListView* NewTypesView(TXDRFileTypesFrm* frame, const TKindColumn& column) {
  auto* view = plat::New<TXListView>(frame);
  view->SetParent(frame->FileTypesGroupBox);
  view->SetBounds(column.Left, 51, 190, 274);
  view->SetAnchors(plat::akLeft | plat::akTop | plat::akBottom);
  view->SetCheckboxes(true);
  view->SetViewStyle(plat::TViewStyle::vsSmallIcon);
  view->SetReadOnly(true);
  view->SetRowSelect(true);
  view->SetGroupView(true);
  view->AddGroup(0, "Common");
  view->AddGroup(1, "Other");
  view->BeginUpdate();
  // Rows keep the table's order, and the group follows from position alone: with 4 common video
  // types, rows 0 to 3 go to group 0 and the rest to group 1. The caption must stay the bare
  // extension, since FlagName cuts its first character.
  for (size_t i = 0; i < column.Extensions.size(); ++i) {
    plat::TListItem* item = view->AddItem(column.Extensions[i]);
    item->SetGroupID(int(i) < column.Common ? 0 : 1);
  }
  view->EndUpdate();
  return view;
}

TXCheckBox* NewKindCheck(TXDRFileTypesFrm* frame, const TKindColumn& column) {
  auto* check = plat::New<TXCheckBox>(frame);
  check->SetParent(frame->FileTypesGroupBox);
  check->SetBounds(column.Left, 28, 190, 17);
  check->SetCaption(column.Caption);
  return check;
}

}  // namespace

void TXDRFileTypesFrm::BuildDesign() {
  TXCustomDRFrame::BuildDesign();
  // Made before the checks and lists, which take it as their parent.
  FileTypesGroupBox = plat::New<TXGroupBox>(this);
  FileTypesGroupBox->SetParent(this);
  FileTypesGroupBox->SetAlign(plat::TAlign::alClient);
  FileTypesGroupBox->SetCaption("Select File Types");
  ImagesChk = NewKindCheck(this, Column(0));
  ImageTypesView = NewTypesView(this, Column(0));
  VideoChk = NewKindCheck(this, Column(1));
  VideoTypesView = NewTypesView(this, Column(1));
  AudioChk = NewKindCheck(this, Column(2));
  AudioTypesView = NewTypesView(this, Column(2));
}

// A filter that was set wins over the engine's. Otherwise each link on the way to the settings may
// be null, and the answer is then null.
TXPersistent* TXDRFileTypesFrm::Filter() const {
  if (filter_) return filter_;
  if (!Engine || !Engine->DataGear() || !Engine->DataGear()->Ini) return nullptr;
  return Engine->DataGear()->Ini->GetFileTypes();
}

// Compares the whole caption, dot and case included, so ".JPG" finds nothing.
plat::TListItem* TXDRFileTypesFrm::ExtensionItem(const std::string& extension) const {
  for (TXListView* view : {ImageTypesView, VideoTypesView, AudioTypesView})
    for (int i = 0; i < view->ItemCount(); ++i)
      if (view->Items(i)->Caption() == extension) return view->Items(i);
  return nullptr;
}

void TXDRFileTypesFrm::ProcessInitDataNotification(IXNotification* notification) {
  TXCustomDRFrame::ProcessInitDataNotification(notification);
  // Runs for any init notification, so edits not yet written are replaced by the filter's values.
  ReadFilter();
}

void TXDRFileTypesFrm::ProcessUpdateDataNotification(IXNotification* notification) {
  TXCustomDRFrame::ProcessUpdateDataNotification(notification);
  if (AspectOf<XPulse::Dlgs::TXDialogUpdatePageDataAspect>(notification)) WriteFilter();
}

// A flag the filter lacks or cannot give reads as unchecked.
void TXDRFileTypesFrm::ReadFilter() {
  TXPersistent* filter = Filter();
  if (!filter) return;
  // `on` starts as false and the result of the lookup is not checked, which is how a missing flag
  // ends up unchecked.
  auto flag = [filter](const std::string& name) {
    bool on = false;
    XCore::Types::GetPublishedPropBool(filter, name, on);
    return on;
  };
  for (TXListView* view : {ImageTypesView, VideoTypesView, AudioTypesView}) {
    view->BeginUpdate();
    for (int i = 0; i < view->ItemCount(); ++i)
      view->Items(i)->SetChecked(flag(FlagName(view->Items(i)->Caption())));
    view->EndUpdate();
  }
  ImagesChk->SetChecked(flag("Images"));
  VideoChk->SetChecked(flag("Video"));
  AudioChk->SetChecked(flag("Audio"));
}

void TXDRFileTypesFrm::WriteFilter() {
  TXPersistent* filter = Filter();
  if (!filter) return;
  // Must come before the writes, as it resets the flags they set. A flag that no row or group
  // check stands for keeps the value Clear gives it.
  filter->Clear();
  // The outcome of a write is not looked at, so a flag the filter lacks does not stop those after
  // it.
  auto write = [filter](const std::string& name, bool on) {
    XCore::Types::SetPublishedPropText(filter, name, on ? "True" : "False");
  };
  for (TXListView* view : {ImageTypesView, VideoTypesView, AudioTypesView})
    for (int i = 0; i < view->ItemCount(); ++i)
      write(FlagName(view->Items(i)->Caption()), view->Items(i)->Checked());
  // The group flags come from their own checks alone: switching off Images leaves the "_jpg" flag
  // as its row has it.
  write("Images", ImagesChk->Checked());
  write("Video", VideoChk->Checked());
  write("Audio", AudioChk->Checked());
}
