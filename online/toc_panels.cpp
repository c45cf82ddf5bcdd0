/*
 * Turns a catalogue of entries into grouped panels and runs the actions clicked on them. ShowItems
 * sorts and filters the catalogue, then hands each remaining entry to a panel list. A panel's
 * UpdateContent loads picture, text and action controls from its entry, and Layout places what was
 * loaded. Clicks pass through RunAction to DoTocAction, which falls back on the dialog's event. A
 * hide action also records the entry's name in the catalogue's hidden list, which the next
 * ShowItems reads.
 */
#include "online/toc_panels.h"

#include <algorithm>

#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "platform/draw_text.h"
#include "platform/stream.h"
#include "platform/text.h"
#include "ui/command_rows.h"
#include "ui/labels.h"
#include "ui/message_box_proc.h"
#include "ui/rich_edit.h"

namespace {

using XCore::Screen::Scaled;

std::string CurrentText(const TXStringCollection<>* texts) {
  return texts ? texts->GetText(XPulse::Lg::CurrentLgID(), true) : std::string();
}

// An action that fails is the user's click going wrong, not the program's:
// it is reported, and the event loop never sees it.
void ReportActionFailure(const std::string& message) {
  if (MessageBoxProc)
    MessageBoxProc(message, "", TXMessageIcon{kXIconWarning, {}}, 1, TXCmdOK::StaticClass());
}

}  // namespace

namespace XPulse::Online {

plat::Owned<TXImageObject> DecodedPicture(TXImageObject* image) {
  if (!image || image->IsEmpty()) return nullptr;
  plat::TMemoryStream* data = image->DataStream();
  plat::Owned<TXImageObject> copy(plat::New<TXImageObject>());
  const bool ok = copy->LoadFromStream(image->DataClass(), *data);
  // Rewound before the result is tested, so a failed decode also leaves the stream ready for the
  // next read from its start.
  data->SetPosition(0);
  if (!ok || copy->Width() <= 0 || copy->Height() <= 0) return nullptr;
  return copy;
}

}  // namespace XPulse::Online

// TXITocPanels

void TXITocPanels::Construct() {
  TXICustomPanels::Construct();
  glyph_group_ = plat::New<TXGlyphGroup>(this);
  glyph_group_->SetName("TocGlyphGroup");
}

void TXITocPanels::ShowItems(TXTocCollection* catalogue, TXTocGroupCollection* groups,
                             TXTocActionEvent on_action, plat::TNotifyEvent on_hide,
                             bool show_groups) {
  BeginUpdate();
  try {
    Clear();
    GroupPanelClass =
        show_groups && groups ? &TXIGroupPanel::StaticClass() : &TXISingleGroupPanel::StaticClass();
    PanelClass = &TXITocPanel::StaticClass();
    OnItemHide = on_hide;
    OnTocAction = on_action;
    catalogue_ = catalogue;
    if (catalogue) {
      if (groups && groups->Count() == 0) {
        groups->FillFrom(*catalogue, "group");
        catalogue->RemoveGroup("group");
        groups->SortByDate();
      }
      catalogue->SortByDate();
      auto hidden = [&](TXTocItem* entry) {
        return catalogue->Hidden().IndexOf(entry->GetDisplayName()) >= 0;
      };
      if (!show_groups || !groups) {
        TXIPanelList* list = AddGroup();
        list->GroupPanel()->SetShowCheckBox(false);
        for (int i = 0; i < catalogue->Count(); ++i)
          if (!hidden(catalogue->Items(i))) list->AddPanel(catalogue->Items(i));
      } else {
        // There were no group entries, so the entries' group names stand in. The lookup skips a
        // name already added: News, Offers, news give two groups.
        if (groups->Count() == 0) {
          for (int i = 0; i < catalogue->Count(); ++i) {
            const std::string& name = catalogue->Items(i)->GroupName;
            if (groups->IndexOfDisplayName(name) >= 0) continue;
            TXTocGroupItem* group = groups->Add();
            group->SetDisplayName(name);
            group->Caption()->SetText(XPulse::Lg::CurrentLgID(), name);
          }
        }
        // Every group gets a list, even one that stays empty, so that list g and group g share an
        // index while entries are placed below. Empty lists are removed only afterwards, from the
        // last to the first, so a removal does not shift those still to be checked.
        for (int g = 0; g < groups->Count(); ++g) {
          TXIPanelList* list = AddGroup();
          list->GroupPanel()->SetShowCheckBox(false);
          // Names come from the service; the header takes "&" as a shortcut mark.
          if (list->GroupPanel()->Header())
            list->GroupPanel()->Header()->SetCaption(
                plat::EscapeAccelChars(CurrentText(groups->Items(g)->Caption())));
        }
        for (int i = 0; i < catalogue->Count(); ++i) {
          TXTocItem* entry = catalogue->Items(i);
          if (hidden(entry)) continue;
          const int g = groups->IndexOfDisplayName(entry->GroupName);
          if (g >= 0 && g < GroupCount()) Groups(g)->AddPanel(entry);
        }
      }
      // The single group too: a catalogue of hidden entries shows as empty.
      for (int g = GroupCount() - 1; g >= 0; --g)
        if (Groups(g)->Count() == 0) RemoveGroup(g);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TXITocPanels::TocAction(TXITocPanel*, TXTocItem* entry, bool& handled,
                             TXTocActionItem* action) {
  action->Args = CurrentText(action->Argument());
  handled = action->Execute();
  if (handled && entry)
    if (auto* catalogue = dynamic_cast<TXTocCollection*>(entry->Collection()))
      catalogue->LogAction(entry, action);
}

void TXITocPanels::DoTocAction(TXITocPanel* panel, TXTocItem* entry, TXTocActionItem* action) {
  bool handled = false;
  TocAction(panel, entry, handled, action);
  if (!handled && OnTocAction) OnTocAction(this, entry, action);
}

// TXITocPanel

void TXITocPanel::Construct() {
  TXIPanel::Construct();
  SetHeight(Scaled(97));
  SetColor(plat::clWhite);
  picture_ = plat::New<TXImage>(this);
  picture_->SetAutoSize(true);
  picture_->SetBounds(Scaled(10), Scaled(10), Scaled(100), Scaled(75));
  picture_->SetParent(this);
  picture_->OnClick = plat::TNotifyEvent::Of<&TXITocPanel::ImageClick>(this);
  rtf_picture_ = plat::New<plat::TImage>(this);
  rtf_picture_->SetAutoSize(true);
  rtf_picture_->SetBounds(Scaled(120), Scaled(10), 0, 0);
  rtf_picture_->SetParent(this);
}

TXITocPanel::~TXITocPanel() = default;

TXTocItem* TXITocPanel::Entry() const { return dynamic_cast<TXTocItem*>(Data()); }

void TXITocPanel::UpdateContent() {
  TXTocItem* entry = Entry();
  if (!entry) return;
  rtf_ = CurrentText(entry->Rtf());
  // Forces a new rendering: the new text may be laid out at the same width, which RenderRtf would
  // otherwise take as already done.
  rendered_width_ = -1;
  rtf_picture_->SetVisible(!rtf_.empty());

  image_action_ = nullptr;
  picture_->SetImage(nullptr);
  picture_data_ = XPulse::Online::DecodedPicture(entry->Data());
  if (picture_data_) {
    picture_->SetImage(picture_data_.get());
    picture_->SetVisible(true);
    if (!entry->ImageAction.empty())
      image_action_ = entry->Actions()->FindByName(entry->ImageAction);
    if (image_action_) {
      picture_->SetCursor(plat::crHandPoint);
      picture_->SetHint(CurrentText(image_action_->LocHint()));
      picture_->SetShowHint(true);
    }
  } else {
    picture_->SetVisible(false);
  }

  for (plat::TControl* control : action_controls_) control->Free();
  action_controls_.clear();
  TXTocActionCollection* actions = entry->Actions();
  for (int i = 0; i < actions->Count(); ++i) {
    TXTocActionItem* action = actions->Items(i);
    const std::string caption = CurrentText(action->LocCaption());
    plat::TControl* control;
    if (action->ControlType == 1) {
      auto* box = plat::New<TXCheckBox>(this);
      box->Skin()->SetSkinName("Windows");
      // A check box reads & as a shortcut mark, so the caption is escaped here; the link below has
      // that reading switched off and takes the caption unchanged.
      box->SetCaption(plat::EscapeAccelChars(caption));
      box->SetChecked(action->Checked);
      box->OnClick = plat::TNotifyEvent::Of<&TXITocPanel::ActionClick>(this);
      control = box;
    } else {
      auto* link = plat::New<TXLinkLabel>(this);
      link->Skin()->SetSkinName("Windows");
      link->SetShowAccelChar(false);
      link->SetCaption(caption);
      link->SetCursor(plat::crHandPoint);
      link->OnClick = plat::TNotifyEvent::Of<&TXITocPanel::ActionClick>(this);
      control = link;
    }
    // ActionClick finds the action again by this index, so the actions must keep their order while
    // the controls exist.
    control->SetTag(i);
    control->SetParent(this);
    action_controls_.push_back(control);
  }
}

void TXITocPanel::Arrange() {
  Layout();
  if (List()) List()->Layout(List()->IndexOf(this));
}

void TXITocPanel::Resize() {
  // SetWidth and the SetHeight inside Layout can resize the panel again; the flag lets such a
  // nested call reach only the inherited Resize instead of recursing.
  if (!in_resize_) {
    in_resize_ = true;
    if (TXICustomPanels* panels = Panels()) SetWidth(panels->BoxClientWidth());
    if (Parent()) Layout();
    if (List()) List()->Layout(List()->IndexOf(this));
    in_resize_ = false;
  }
  TXIPanel::Resize();
}

void TXITocPanel::RenderRtf(int width) {
  // Layout also runs when just the height changed, and the text need not be rendered again for
  // that. A width of zero or less still replaces the old picture, with an empty bitmap.
  if (width == rendered_width_) return;
  rendered_width_ = width;
  plat::Owned<plat::TBitmap> bitmap(plat::New<plat::TBitmap>());
  bitmap->SetPixelFormat(plat::TPixelFormat::pf24bit);
  // Text taller than the limit shows its top part.
  if (width > 0) RenderRtfToBitmap(this, rtf_, *bitmap, width, kTocRtfMaxHeight);
  rtf_picture_->Picture().SetGraphic(std::move(bitmap));
  rtf_picture_->PictureChanged();
}

void TXITocPanel::Layout() {
  const int m = Scaled(10);
  const bool has_rtf = !rtf_.empty();
  int x = m;
  if (picture_->Visible()) {
    // The text starts at 120, or further right beside a wider picture. Unscaled, a picture 100
    // wide gives max(120, 100 + 20) = 120 and sits at (120 - 100) / 2 = 10; one 200 wide pushes
    // the text to 220. Without text the picture is centred in the whole panel.
    x = std::max(Scaled(120), picture_->Width() + 2 * m);
    int left = has_rtf ? (x - picture_->Width()) / 2 : (Width() - picture_->Width()) / 2;
    if (left <= 0) left = 1;
    picture_->SetLeft(left);
  }
  if (has_rtf) {
    RenderRtf(Width() - x - Scaled(12));
    rtf_picture_->SetLeft(x);
  }
  // Each bottom counts the top margin twice, once above and once below: a picture 75 high at 10
  // ends at 95.
  const int picture_bottom = 2 * picture_->Top() + picture_->Height();
  const int rtf_bottom = 2 * rtf_picture_->Top() + rtf_picture_->Height();
  int y;
  int left;
  if (auto* panels = dynamic_cast<TXITocPanels*>(Panels());
      panels && panels->LinkAlign == TXTocLinkAlign::talImage) {
    y = std::max(picture_bottom, has_rtf ? rtf_bottom : 0);
    left = m;
  } else {
    y = has_rtf ? rtf_bottom : picture_bottom;
    left = x;
  }
  for (plat::TControl* control : action_controls_) {
    control->SetBounds(left, y, ClientWidth() - left, control->Height());
    y += control->Height() + Scaled(6);
  }
  // With talText the controls may start beside a taller picture. Text 30 high at 10 and one
  // control 17 high give y = 50 + 17 + 6 = 73, so 75, but the picture's 95 wins and it is not cut
  // off.
  SetHeight(std::max(y + Scaled(2), picture_bottom));
}

void TXITocPanel::ImageClick(plat::TObject*) {
  if (image_action_) RunAction(image_action_, false);
}

void TXITocPanel::ActionClick(plat::TObject* sender) {
  TXTocItem* entry = Entry();
  auto* control = dynamic_cast<plat::TControl*>(sender);
  if (!entry || !control) return;
  const int64_t index = control->Tag();
  if (index < 0 || index >= entry->Actions()->Count()) return;
  TXTocActionItem* action = entry->Actions()->Items(static_cast<int>(index));
  // The new state is stored before the action runs, so its handlers already see it.
  if (auto* box = dynamic_cast<TXCheckBox*>(control)) action->Checked = box->Checked();
  RunAction(action, true);
}

void TXITocPanel::RunAction(TXTocActionItem* action, bool hide_after) {
  auto* panels = dynamic_cast<TXITocPanels*>(Panels());
  TXTocItem* entry = Entry();
  if (!panels || !entry) return;
  try {
    panels->DoTocAction(this, entry, action);
  } catch (const std::exception& e) {
    ReportActionFailure(e.what());
  } catch (...) {
    ReportActionFailure("The action could not be carried out.");
  }
  // Reached after a failure as well, so the entry goes even when its action failed. A click on the
  // picture passes false and keeps the panel.
  if (hide_after && action->GetDisplayName() == "hide") {
    auto* catalogue = dynamic_cast<TXTocCollection*>(entry->Collection());
    if (!catalogue) catalogue = panels->Catalogue();
    if (catalogue) catalogue->Hidden().Add(entry->GetDisplayName());
    // Asks for removal rather than deleting the panel here, since the clicked control belongs to
    // it and its click is still running.
    RequestRemove();
  }
}
