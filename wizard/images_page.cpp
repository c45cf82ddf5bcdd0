/*
 * Lists recovered files while they are being found, as thumbnails or as a details report, with
 * check boxes, sorting and an optional preview. A file's picture moves into the large image list
 * on arrival; the file then waits in pending_ until a timer-driven batch makes a list item whose
 * Data points back to it. The check-all, group, view and sort handlers flush pending_ first, so
 * that waiting files are not left out. Files store indexes into the image lists, so these are
 * rebuilt only while both the list and the queue are empty.
 */
#include "wizard/images_page.h"

#include <fmt/format.h>

#include "core/error_registry.h"
#include "core/image_converters.h"
#include "core/image_drawing.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "recovery/scan_format.h"
#include "recovery/work_gear.h"
#include "ui/generic_dialogs.h"
#include "ui/window_utils.h"
#include "wizard/file_kind_images.h"
#include "wizard/wizard_commands.h"
#include "wizard/wizard_texts.h"

namespace {

constexpr uintptr_t kBatchTimer = 1;

using XDR::Frames::NewChild;

TXPanel* NewPanel(TXDRImagesFrm* frame, plat::TWinControl* parent, plat::TAlign align, int w,
                  int h) {
  auto* panel = NewChild<TXPanel>(frame, parent, 0, 0, w, h);
  panel->SetAlign(align);
  panel->SetBevelOuter(plat::TBevelCut::bvNone);
  return panel;
}

using XPulse::Lg::GetText;

}  // namespace

int FoundFileGroup(const std::string& extension) {
  // The result is a group id of the list, in the order of the headers in SetGroupByType: 0 for
  // images, 1 for videos, 2 for audio. An extension whose group is neither 2 nor 3 is listed among
  // the images, so every file has a group.
  switch (ExtensionGroup(extension)) {
    case 2: return 1;
    case 3: return 2;
    default: return 0;
  }
}

// FAT entries without a creation time are common; a zero time would read as
// 30 December 1899. The seconds are left out at midnight, as the short form
// of a date alone.
std::string FoundFileDateText(const TXDRFileItem& file) {
  const plat::TDateTime shown = XDR::View::ShownTime(file);
  if (shown == 0) return GetText(wizard::kTextTimeUnknown);
  const plat::TDateTimeParts p = plat::DecodeDateTime(shown);
  // Midnight on 5 March 2009 gives "2009-03-05", and one second later gives "2009-03-05 00:00:01".
  std::string text = fmt::format("{:04}-{:02}-{:02}", p.Year, p.Month, p.Day);
  if (p.Hour || p.Minute || p.Second)
    text += fmt::format(" {:02}:{:02}:{:02}", p.Hour, p.Minute, p.Second);
  return text;
}

// --- design

void TXDRImagesFrm::BuildDesign() {
  TXCustomDRFrame::BuildDesign();
  // The frame owns these three objects. The controls below get bare pointers to them, so they have
  // to exist first.
  preview_object_.reset(plat::New<TXImageObject>());
  large_images_.reset(plat::New<plat::TImageList>());
  small_images_.reset(plat::New<plat::TImageList>());
  // Flattened onto the list's colour: 3 bytes a pixel for each thumbnail;
  // those out of view are kept packed.
  large_images_->SetBkColor(ListColor);
  large_images_->SetSize(ThumbnailSize.Width, ThumbnailSize.Height);
  large_images_->SetReadyLimit(kReadyThumbnails);
  small_images_->SetBkColor(ListColor);
  small_images_->SetSize(22, 16);

  FoundGroupBox = NewChild<TXGroupBox>(this, this, 8, 12, 608, 336);
  FoundGroupBox->SetAlign(plat::TAlign::alClient);
  FoundGroupBox->SetCaption("Found Files");
  Label1 = NewChild<TXLabel>(this, FoundGroupBox, 12, 23, 46, 13);
  Label1->SetCaption("Sort by");
  SortComboBox = NewChild<plat::TComboBox>(this, FoundGroupBox, 65, 20, 96, 21);
  SortComboBox->SetStyle(plat::TComboBoxStyle::csDropDownList);
  // Item 0 means unsorted, and item n + 1 stands for list column n. SyncSortCombo and
  // SortComboBoxChange rely on this order.
  SortComboBox->SetItems({"None", "Name", "Image Size", "Size", "Type", "Created"});
  SortComboBox->SetItemIndex(0);
  CheckAllBtn = NewChild<TXButton>(this, FoundGroupBox, 167, 19, 96, 23);
  CheckAllBtn->SetCaption("Check All");
  UncheckAllBtn = NewChild<TXButton>(this, FoundGroupBox, 269, 19, 96, 23);
  UncheckAllBtn->SetCaption("Uncheck All");
  ShowThnBtn = NewChild<TXRadioButton>(this, FoundGroupBox, 371, 22, 126, 17);
  ShowThnBtn->SetCaption("Show thumbnails");
  ShowThnBtn->SetChecked(true);
  ShowDetailsBtn = NewChild<TXRadioButton>(this, FoundGroupBox, 503, 22, 100, 17);
  ShowDetailsBtn->SetCaption("Show details");

  FilesPanel = NewChild<TXPanel>(this, FoundGroupBox, 6, 48, 596, 282);
  FilesPanel->SetBevelOuter(plat::TBevelCut::bvNone);
  FilesPanel->SetAnchors(plat::akLeft | plat::akTop | plat::akRight | plat::akBottom);
  ImagePanel = NewPanel(this, FilesPanel, plat::TAlign::alRight, 396, 282);
  // Hidden until page data with the preview aspect asks for it; the file list fills whatever width
  // this panel leaves.
  ImagePanel->SetVisible(false);
  ImageTopPanel = NewPanel(this, ImagePanel, plat::TAlign::alTop, 396, 27);
  ImageLabel = NewChild<TXLabel>(this, ImageTopPanel, 6, 8, 380, 13);
  Panel1 = NewPanel(this, ImagePanel, plat::TAlign::alBottom, 396, 27);
  Label2 = NewChild<TXLabel>(this, Panel1, 6, 8, 380, 13);
  Label2->SetCaption("LIMITED SIZE QUICK PREVIEW");
  PreviewImage = NewChild<TXImage>(this, ImagePanel, 0, 27, 396, 228);
  PreviewImage->SetAlign(plat::TAlign::alClient);
  PreviewImage->SetPosition(ipBestFit);
  PreviewImage->SetResample(false);

  RecoveredList = NewChild<TXListView>(this, FilesPanel, 0, 0, 200, 282);
  RecoveredList->SetAlign(plat::TAlign::alClient);
  RecoveredList->SetConstraints({200, 0, 0, 0});
  RecoveredList->SetCheckboxes(true);
  RecoveredList->SetMultiSelect(true);
  RecoveredList->SetReadOnly(true);
  RecoveredList->SetRowSelect(true);
  RecoveredList->SetLargeImages(large_images_.get());
  RecoveredList->SetSmallImages(small_images_.get());
  // Entries 0 and 1 of the small icons are the sort arrows.
  RecoveredList->SetColumnImages(small_images_.get());
  RecoveredList->SetViewStyle(plat::TViewStyle::vsIcon);

  // The actions come before the menus, whose items are bound to them.
  MakeActions();
  CheckPopupMenu = NewActionMenu(
      {actCheckImageFiles, actCheckVideoFiles, actCheckAudioFiles, nullptr, actCheckSelected});
  UncheckPopupMenu = NewActionMenu({actUncheckImageFiles, actUncheckVideoFiles,
                                    actUncheckAudioFiles, nullptr, actUncheckSelected});

  SortComboBox->OnChange = plat::TNotifyEvent::Of<&TXDRImagesFrm::SortComboBoxChange>(this);
  CheckAllBtn->OnClick = plat::TNotifyEvent::Of<&TXDRImagesFrm::CheckAllBtnClick>(this);
  UncheckAllBtn->OnClick = plat::TNotifyEvent::Of<&TXDRImagesFrm::UncheckAllBtnClick>(this);
  ShowThnBtn->OnClick = plat::TNotifyEvent::Of<&TXDRImagesFrm::ShowThnClick>(this);
  // Both radio buttons share one handler, which reads the state of ShowThnBtn and ignores the
  // sender.
  ShowDetailsBtn->OnClick = plat::TNotifyEvent::Of<&TXDRImagesFrm::ShowThnClick>(this);
  FilesPanel->OnResize = plat::TNotifyEvent::Of<&TXDRImagesFrm::FilesPanelResize>(this);
  ImagePanel->OnResize = plat::TNotifyEvent::Of<&TXDRImagesFrm::ImagePanelResize>(this);
  RecoveredList->OnColumnClick =
      plat::TLVColumnClickEvent::Of<&TXDRImagesFrm::RecoveredListColumnClick>(this);
  RecoveredList->OnSelectItem =
      plat::TLVSelectItemEvent::Of<&TXDRImagesFrm::RecoveredListSelectItem>(this);

  // This window exists only to receive the batch timer. Without it PostBatch does nothing, and
  // files stay in the queue until something flushes it.
  batch_wnd_ = plat::AllocateHWnd(plat::TWndMethod::Of<&TXDRImagesFrm::BatchWndProc>(this));
}

void TXDRImagesFrm::MakeActions() {
  ActionList1 = plat::New<wizard::TActionList>(this);
  ActionList1->SetName("ActionList1");
  auto make = [&](const char* name, const char* caption, plat::TNotifyEvent on_execute) {
    auto* action = plat::New<wizard::TAction>(this);
    action->SetName(name);
    action->SetCaption(caption);
    action->OnExecute = on_execute;
    action->SetActionList(ActionList1);
    return action;
  };
  using M = TXDRImagesFrm;
  using E = plat::TNotifyEvent;
  actCheckImageFiles =
      make("actCheckImageFiles", "Check Image Files", E::Of<&M::actCheckImageFilesExecute>(this));
  actCheckVideoFiles =
      make("actCheckVideoFiles", "Check Video Files", E::Of<&M::actCheckVideoFilesExecute>(this));
  actCheckAudioFiles =
      make("actCheckAudioFiles", "Check Audio Files", E::Of<&M::actCheckAudioFilesExecute>(this));
  actUncheckImageFiles = make("actUncheckImageFiles", "Uncheck Image Files",
                              E::Of<&M::actUncheckImageFilesExecute>(this));
  actUncheckVideoFiles = make("actUncheckVideoFiles", "Uncheck Video Files",
                              E::Of<&M::actUncheckVideoFilesExecute>(this));
  actUncheckAudioFiles = make("actUncheckAudioFiles", "Uncheck Audio Files",
                              E::Of<&M::actUncheckAudioFilesExecute>(this));
  actCheckSelected =
      make("actCheckSelected", "Check Selected", E::Of<&M::actCheckSelectedExecute>(this));
  actUncheckSelected =
      make("actUncheckSelected", "Uncheck Selected", E::Of<&M::actUncheckSelectedExecute>(this));
}

plat::TPopupMenu* TXDRImagesFrm::NewActionMenu(std::initializer_list<wizard::TAction*> actions) {
  auto* menu = plat::New<plat::TPopupMenu>(this);
  // A null action stands for a separator, which is an item with the caption "-".
  for (wizard::TAction* action : actions) {
    auto* item = plat::New<wizard::TActionMenuItem>(this);
    if (action)
      item->SetAction(action);
    else
      item->SetCaption("-");
    menu->Items().Add(item);
  }
  return menu;
}

void TXDRImagesFrm::InitializeFrame() {
  TXCustomDRFrame::InitializeFrame();
  // BuildDesign has already used ListColor, so the list and both image lists are given the colour
  // again here. Thumbnails are flattened onto it, and a list of another colour would show a box
  // around each picture.
  ListColor = wizard::FileKindBackground();
  PanelColor = plat::clBtnFace;
  PreviewImage->SetBgColor(PanelColor);
  PreviewImage->SetImageBevelStyle(plat::TBevelCut::bvSpace);
  RecoveredList->SetColor(ListColor);
  large_images_->SetBkColor(ListColor);
  small_images_->SetBkColor(ListColor);
}

void TXDRImagesFrm::AfterConstruction() {
  TXCustomDRFrame::AfterConstruction();
  RecoveredList->OnItemChecked = plat::TLVCheckedItemEvent::Of<&TXDRImagesFrm::ItemChecked>(this);
  // Sorting goes by position: the procedure added i-th serves column i. This table, the captions
  // in Localize, the sub-items in AddFileItem and the items of the sort combo must therefore keep
  // the same order.
  const std::pair<int, plat::TLVCompare> columns[] = {
      {200, &XPulse::VCL::Lists::CompareCaptions},
      {100, &XDR::View::CompareByPixels},
      {80, &XDR::View::CompareBySize},
      {60, &XPulse::VCL::Lists::CompareSubItems},
      {120, &XDR::View::CompareByDate},
  };
  for (const auto& [width, compare] : columns) {
    RecoveredList->AddColumn("", XCore::WinUtils::ScaledToScreen(width));
    RecoveredList->SortItems()->AddSortProc(compare);
  }
  RecoveredList->SetColumnSort(true);
  PreviewImage->SetBgColor(PanelColor);
  Label2->Font().SetStyle(plat::fsBold);
  // The columns were added with empty captions, which this call fills in, so it has to follow the
  // loop.
  Localize();
}

void TXDRImagesFrm::BeforeDestruction() {
  // The window goes first, so that no timer message can reach BatchWndProc while the page is being
  // destroyed, and a zero handle stops PostBatch as well. Files still waiting are dropped from the
  // queue without getting a list item; they are not deleted here.
  if (batch_wnd_) plat::DeallocateHWnd(batch_wnd_);
  batch_wnd_ = 0;
  pending_.clear();
  TXCustomDRFrame::BeforeDestruction();
}

void TXDRImagesFrm::Localize() {
  TXCustomDRFrame::Localize();
  // Before BuildDesign has run there are no controls to caption.
  if (!FoundGroupBox) return;
  Label1->SetCaption(GetText(wizard::kTextSortBy));
  Label2->SetCaption(
      GetText(wizard::kTextQuickPreview) + " (" +
      XCore::Strings::SafeFormat(GetText(wizard::kTextPreviewLimit), {PreviewSize.ToText()}) + ")");
  CheckAllBtn->SetCaption(GetText(wizard::kTextCheckAll));
  UncheckAllBtn->SetCaption(GetText(wizard::kTextUncheckAll));
  ShowThnBtn->SetCaption(GetText(wizard::kTextShowThumbnails));
  ShowDetailsBtn->SetCaption(GetText(wizard::kTextShowDetails));
  const wizard::TXWizardText columns[] = {wizard::kTextColumnName, wizard::kTextColumnImageSize,
                                          wizard::kTextColumnSize, wizard::kTextColumnType,
                                          wizard::kTextColumnCreated};
  // The list has no columns until AfterConstruction adds them, and the count check lets an earlier
  // call pass.
  for (int i = 0; i < RecoveredList->ColumnCount() && i < 5; ++i)
    RecoveredList->Columns(i)->Caption = GetText(columns[i]);
  SortComboBox->SetItems({GetText(wizard::kTextSortNone), GetText(wizard::kTextSortName),
                          GetText(wizard::kTextSortImageSize), GetText(wizard::kTextSortSize),
                          GetText(wizard::kTextSortType), GetText(wizard::kTextSortCreated)});
  // The combo follows the list's sort, which a new language leaves as it is.
  SyncSortCombo();
}

void TXDRImagesFrm::SetGroupByType(bool value) {
  // AddFileItem reads this flag when it makes an item, so it has to be set before files arrive:
  // items already listed are not given a group afterwards.
  group_by_type_ = value;
  if (!value) return;
  RecoveredList->SetGroupView(true);
  const char* headers[] = {"Image file types", "Video file types", "Audio file types"};
  for (int id = 0; id < 3; ++id) {
    // A repeated call finds the groups and renames them instead of adding duplicates. The ids are
    // those that FoundFileGroup returns.
    if (plat::TListGroup* group = RecoveredList->FindGroup(id))
      group->Header = headers[id];
    else
      RecoveredList->AddGroup(id, headers[id]);
  }
  CheckAllBtn->SetStyle(plat::TButtonStyle::bsSplitButton);
  CheckAllBtn->SetDropDownMenu(CheckPopupMenu);
  UncheckAllBtn->SetStyle(plat::TButtonStyle::bsSplitButton);
  UncheckAllBtn->SetDropDownMenu(UncheckPopupMenu);
}

void TXDRImagesFrm::SetFileKindImages(TXImageCollection* small_images,
                                      TXImageCollection* large_images) {
  small_kinds_ = small_images;
  large_kinds_ = large_images;
  // Once files are listed or waiting, a rebuild would leave their stored image indexes pointing at
  // the wrong pictures. The new collections are then only remembered, and used when the page is
  // next emptied.
  if (RecoveredList->ItemCount() == 0 && pending_.empty()) MakeImageLists();
}

TXCustomDRIni* TXDRImagesFrm::Settings() const {
  // Settings given to the page directly win over the engine's. With neither, the result is null:
  // ApplySettings then leaves the view as it is and SaveSettings stores nothing.
  if (settings_) return settings_;
  if (Engine && Engine->DataGear())
    return dynamic_cast<TXCustomDRIni*>(Engine->DataGear()->Ini.Get());
  return nullptr;
}

plat::TStream* TXDRImagesFrm::PreviewSource() const {
  // A stream given to the page directly wins over the one being scanned. Each link to the engine's
  // source may be absent, and a null result just means that the preview stays empty.
  if (preview_source_) return preview_source_;
  auto* gear = Engine ? dynamic_cast<TXDRWorkerGear*>(Engine->WorkerGear()) : nullptr;
  if (!gear || !gear->Data() || !gear->Data()->Source) return nullptr;
  return gear->Data()->Source->GetStream();
}

// --- page data

void TXDRImagesFrm::ProcessInitDataNotification(IXNotification* notification) {
  TXCustomDRFrame::ProcessInitDataNotification(notification);
  // Preview data only shows or hides the preview pane. Returning from this branch keeps the found
  // files, which the reset further down would throw away.
  if (auto* preview = AspectOf<TXDRDialogInitPageDataPreviewAspect>(notification)) {
    show_preview_ = preview->ShowPreview != 0;
    ImagePanel->SetVisible(show_preview_);
    ClearPreview();
    LayoutPreview();
    // Files still waiting for their batch keep arriving in their turn: the
    // count includes them.
    if (show_preview_)
      FoundGroupBox->SetCaption(GetText(wizard::kTextFoundFiles) + ": " +
                                std::to_string(RecoveredList->ItemCount() + PendingFiles()));
    return;
  }
  // Data for the dialog as a whole resets the page. The second test keeps data meant for a single
  // page from emptying the list.
  if (AspectOf<XPulse::Dlgs::TXDialogInitDataAspect>(notification) &&
      !AspectOf<XPulse::Dlgs::TXDialogInitPageDataAspect>(notification)) {
    // The order matters: the items go before the image lists their indexes refer to, and the
    // settings come last, so that the view switch and the sort run on an empty list.
    EmptyList();
    FoundGroupBox->SetCaption(GetText(wizard::kTextFoundFiles));
    MakeImageLists();
    ApplySettings();
  }
}

void TXDRImagesFrm::EmptyList() {
  // With the queue empty, a batch timer that is still on its way finds nothing to do, since
  // AddBatch and PostBatch both return at once.
  pending_.clear();
  ClearPreview();
  RecoveredList->BeginUpdate();
  RecoveredList->ClearItems();
  RecoveredList->EndUpdate();
}

// The large list's thumbnails go with the kind icons: an emptied page starts
// both lists afresh. A kind list made only in part is filled up with blank
// entries, or a kind's index would show someone's thumbnail.
void TXDRImagesFrm::MakeImageLists() {
  large_images_->SetBkColor(ListColor);
  small_images_->SetBkColor(ListColor);
  TXImageCollectionToImageListConverter(small_kinds_, 22, 16, ListColor).Convert(*small_images_);
  TXImageCollectionToImageListConverter(large_kinds_, ThumbnailSize.Width, ThumbnailSize.Height,
                                        ListColor)
      .Convert(*large_images_);
  // Kind k has to sit at index k in both lists, because TakeThumbnail uses the same kind index for
  // either. With 10 kinds and 7 icons, blanks fill 7, 8 and 9, and the first thumbnail gets index
  // 10.
  const int kinds = static_cast<int>(wizard::FileKindExtensions().size());
  for (plat::TImageList* list : {small_images_.get(), large_images_.get()}) {
    if (list->Count() >= kinds) continue;
    plat::TBitmap blank;
    blank.SetPixelFormat(plat::TPixelFormat::pf32bit);
    blank.SetSize(list->Width(), list->Height());
    blank.Canvas().Brush.Color = ListColor;
    blank.Canvas().FillRect(plat::Rect(0, 0, list->Width(), list->Height()));
    while (list->Count() < kinds) list->Add(blank);
  }
}

void TXDRImagesFrm::ApplySettings() {
  TXCustomDRIni* ini = Settings();
  if (!ini) return;
  // ShowThnClick below ends in SaveSettings. Without this flag it would write the list's present
  // sort into the settings before the stored sort has been read from them.
  applying_settings_ = true;
  ShowThnBtn->SetChecked(ini->ShowThumbnails);
  ShowDetailsBtn->SetChecked(!ini->ShowThumbnails);
  ShowThnClick(nullptr);
  const int column = ini->SortColumn;
  // A stored state outside 0 to 2, such as -1 or 7, counts as unsorted.
  const uint8_t state = ini->Sort >= 0 && ini->Sort <= 2 ? uint8_t(ini->Sort) : uint8_t(ssNone);
  // With five columns the valid values are 0 to 4; a stored 5 or -1 falls back to column 0,
  // unsorted.
  if (column >= 0 && column < RecoveredList->ColumnCount()) {
    RecoveredList->SetSortColumn(column);
    RecoveredList->SetSortState(state);
  } else {
    RecoveredList->SetSortColumn(0);
    RecoveredList->SetSortState(ssNone);
  }
  SyncSortCombo();
  applying_settings_ = false;
}

void TXDRImagesFrm::SaveSettings() {
  TXCustomDRIni* ini = Settings();
  if (!ini || applying_settings_) return;
  ini->ShowThumbnails = ShowThnBtn->Checked();
  ini->Sort = RecoveredList->SortState();
  ini->SortColumn = RecoveredList->SortColumn();
  ini->NotifyChanged();
}

void TXDRImagesFrm::SyncSortCombo() {
  // A list sorted by column 2 selects item 3. The combo shows only the column, so both directions
  // select the same item.
  SortComboBox->SetItemIndex(
      RecoveredList->SortState() == ssNone ? 0 : RecoveredList->SortColumn() + 1);
}

// --- found files

// The thumbnail goes into the image list as the file arrives, so that no
// found file holds its picture while it waits for its batch; the list item
// comes with the batch.
void TXDRImagesFrm::OnAddFile(IXNotification* notification) {
  auto* aspect = AspectOf<TXDRAddFileAspect>(notification);
  if (!aspect || !aspect->Item) return;
  TakeThumbnail(*aspect->Item);
  // The queue, and later the list item, keep this bare pointer, so the file object must live until
  // the page is emptied or destroyed.
  pending_.push_back(aspect->Item);
  PostBatch();
}

void TXDRImagesFrm::PostBatch() {
  // One timer at most is under way: batch_posted_ is set below and cleared when the timer message
  // arrives. Files that come in between just join the queue.
  if (batch_posted_ || !batch_wnd_ || pending_.empty()) return;
  // The next batch waits as a timer does, behind the loop's posted messages,
  // paint, input and the timers already due: a backlog of thousands of
  // files (those a scan announces at its end) never holds the loop.
  batch_posted_ = plat::SetTimer(batch_wnd_, kBatchTimer, 0, true) != 0;
  // Without a queue for the timer, the files go in at once.
  if (!batch_posted_) AddPendingFiles();
}

void TXDRImagesFrm::BatchWndProc(plat::TMessage& message) {
  if (message.Msg != plat::WM_TIMER || message.WParam != kBatchTimer) {
    message.Result = plat::DefWindowProc(batch_wnd_, message.Msg, message.WParam, message.LParam);
    return;
  }
  // Cleared before PostBatch is called, which would otherwise take the timer for still pending and
  // leave the rest of the queue waiting.
  batch_posted_ = false;
  AddBatch();
  PostBatch();
}

void TXDRImagesFrm::AddBatch() {
  if (pending_.empty()) return;
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010
  // it gives 32 milliseconds.
  const uint32_t start = plat::GetTickCount();
  RecoveredList->BeginUpdate();
  // A batch ends after kAddBatch files or once kBatchMillis have passed, whichever comes first.
  // The clock is read after a file has been added, so each batch takes at least one file off the
  // queue, and the loop in AddPendingFiles is sure to end.
  for (int i = 0; i < kAddBatch && !pending_.empty(); ++i) {
    TXDRFileItem* file = pending_.front();
    pending_.pop_front();
    AddFileItem(*file);
    // Thumbnails cost more on a slow machine: the loop gets its turn anyway.
    if (plat::GetTickCount() - start >= kBatchMillis) break;
  }
  // A sorted list stays sorted as files come in.
  if (RecoveredList->SortState() != ssNone) RecoveredList->Sort();
  RecoveredList->EndUpdate();
}

void TXDRImagesFrm::AddPendingFiles() {
  while (!pending_.empty()) AddBatch();
}

int TXDRImagesFrm::AddThumbnail(const TXImageObject& thumbnail) {
  plat::TPicture picture;
  TXImageObjectToPictureConverter(&thumbnail).Convert(picture);
  const plat::TGraphic* graphic = picture.Graphic();
  // A result of -1 means that there was no picture to draw, and the caller keeps the kind icon.
  // Otherwise the result is the new entry's index in the large list.
  if (!graphic || graphic->Empty()) return -1;
  const int width = large_images_->Width(), height = large_images_->Height();
  plat::TBitmap bitmap;
  bitmap.SetPixelFormat(plat::TPixelFormat::pf32bit);
  bitmap.SetSize(width, height);
  plat::TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = ListColor;
  const plat::TRect all = plat::Rect(0, 0, width, height);
  canvas.FillRect(all);
  // Fitted inside a one-pixel frame, centred.
  const plat::TRect box = XMedia::Types::GrowRect(all, -1, -1);
  // A cell less than two pixels wide or high would give the box a negative size, hence the lower
  // bound of 0.
  const TXSize fit = XMedia::Types::FitSize(graphic->Width(), graphic->Height(),
                                            std::max(box.Width(), 0), std::max(box.Height(), 0));
  // In a 102 by 102 cell the box is 100 by 100 at (1, 1). A 400 by 200 picture is fitted to 100 by
  // 50, so it goes to (1, 26), and the frame around it covers 102 by 52 from (0, 25), still inside
  // the cell.
  const plat::TRect inner =
      plat::Bounds(box.Left + (box.Width() - fit.Width) / 2,
                   box.Top + (box.Height() - fit.Height) / 2, fit.Width, fit.Height);
  XMedia::VCL::Graphics::DrawBevelFrame(canvas, XMedia::Types::GrowRect(inner, 1, 1),
                                        plat::clBtnShadow, plat::clBtnShadow);
  XMedia::VCL::Graphics::DrawGraphicStretched(canvas, inner, graphic, nullptr);
  return large_images_->Add(bitmap);
}

void TXDRImagesFrm::TakeThumbnail(TXDRFileItem& file) {
  const int kind = wizard::FileKindIndex(file.Extension);
  // Both indexes start as the kind's icon, which exists in either list, so a file without a usable
  // picture still has something to show.
  file.SmallImageIndex = kind;
  file.LargeImageIndex = kind;
  if (TXImageObject* thumbnail = file.Thumbnail(); thumbnail && !thumbnail->IsEmpty()) {
    try {
      const int index = AddThumbnail(*thumbnail);
      if (index >= 0) file.LargeImageIndex = index;
    } catch (const plat::Exception&) {
      // A thumbnail that cannot be converted costs only the picture: the file keeps its kind icon
      // and is queued like the others. The picture is released below in this case too.
      XCore::Errors::ClearError();
    }
    // From here on the picture lives in the image list only.
    thumbnail->Clear();
  }
}

void TXDRImagesFrm::AddFileItem(TXDRFileItem& file) {
  plat::TListItem* item = RecoveredList->AddItem(file.Name);
  // Through this pointer ItemChecked, the view switch and the preview find the file that belongs
  // to a list item.
  item->SetData(&file);
  item->SetChecked(file.Selected);
  auto& sub = item->SubItems();
  // The caption is column 0, so sub-items 0 to 3 fill columns 1 to 4. An unknown picture size
  // still adds an empty text, or the size, type and date would each move one column to the left.
  sub.push_back(file.PictureSize.IsEmpty() ? std::string() : file.PictureSize.ToText());
  sub.push_back(XCore::Strings::ByteSizeText(double(file.Size())));
  sub.push_back(recovery::ascii_lower(file.Extension));
  sub.push_back(FoundFileDateText(file));
  // The index suits the view in use now; ShowThnClick exchanges it when the view changes.
  item->SetImageIndex(ShowThnBtn->Checked() ? file.LargeImageIndex : file.SmallImageIndex);
  if (group_by_type_) item->SetGroupID(FoundFileGroup(file.Extension));
}

void TXDRImagesFrm::OnRefreshSelected(IXNotification*) {
  AddPendingFiles();
  RecoveredList->BeginUpdate();
  for (int i = 0; i < RecoveredList->ItemCount(); ++i) {
    plat::TListItem* item = RecoveredList->Items(i);
    // The files' own flags are copied to the check marks here, the opposite direction to
    // ItemChecked. If setting a mark calls ItemChecked, that writes the same value back and
    // changes nothing.
    if (auto* file = static_cast<TXDRFileItem*>(item->Data())) item->SetChecked(file->Selected);
  }
  RecoveredList->EndUpdate();
}

void TXDRImagesFrm::ItemChecked(plat::TObject*, plat::TListItem* item) {
  if (auto* file = static_cast<TXDRFileItem*>(item->Data())) file->Selected = item->Checked();
}

// --- checking

void TXDRImagesFrm::CheckAllBtnClick(plat::TObject*) {
  // Files still waiting would otherwise be listed later with their old Selected value and escape
  // the command.
  AddPendingFiles();
  RecoveredList->CheckAll();
}

void TXDRImagesFrm::UncheckAllBtnClick(plat::TObject*) {
  AddPendingFiles();
  RecoveredList->UncheckAll();
}

void TXDRImagesFrm::actCheckImageFilesExecute(plat::TObject*) {
  // The six group commands use the ids from FoundFileGroup. Items get a group only when
  // group_by_type_ is set, and SetGroupByType is also what attaches the menus with these commands
  // to the buttons.
  AddPendingFiles();
  RecoveredList->CheckGroup(0);
}
void TXDRImagesFrm::actCheckVideoFilesExecute(plat::TObject*) {
  AddPendingFiles();
  RecoveredList->CheckGroup(1);
}
void TXDRImagesFrm::actCheckAudioFilesExecute(plat::TObject*) {
  AddPendingFiles();
  RecoveredList->CheckGroup(2);
}
void TXDRImagesFrm::actUncheckImageFilesExecute(plat::TObject*) {
  AddPendingFiles();
  RecoveredList->UncheckGroup(0);
}
void TXDRImagesFrm::actUncheckVideoFilesExecute(plat::TObject*) {
  AddPendingFiles();
  RecoveredList->UncheckGroup(1);
}
void TXDRImagesFrm::actUncheckAudioFilesExecute(plat::TObject*) {
  AddPendingFiles();
  RecoveredList->UncheckGroup(2);
}

void TXDRImagesFrm::CheckSelected(bool checked) {
  RecoveredList->BeginUpdate();
  for (int i = 0; i < RecoveredList->ItemCount(); ++i) {
    plat::TListItem* item = RecoveredList->Items(i);
    // The queue needs no flush for this: a file that is still waiting has no list item, so it
    // cannot be selected.
    if (item->Selected()) item->SetChecked(checked);
  }
  RecoveredList->EndUpdate();
}

void TXDRImagesFrm::actCheckSelectedExecute(plat::TObject*) { CheckSelected(true); }
void TXDRImagesFrm::actUncheckSelectedExecute(plat::TObject*) { CheckSelected(false); }

// --- view and sort

void TXDRImagesFrm::ShowThnClick(plat::TObject*) {
  AddPendingFiles();
  const bool thumbnails = ShowThnBtn->Checked();
  RecoveredList->BeginUpdate();
  RecoveredList->SetViewStyle(thumbnails ? plat::TViewStyle::vsIcon : plat::TViewStyle::vsReport);
  // The two views draw from different image lists, so each item needs its other index. A
  // thumbnail's index lies beyond the kind icons and means nothing in the small list.
  for (int i = 0; i < RecoveredList->ItemCount(); ++i) {
    plat::TListItem* item = RecoveredList->Items(i);
    if (auto* file = static_cast<TXDRFileItem*>(item->Data()))
      item->SetImageIndex(thumbnails ? file->LargeImageIndex : file->SmallImageIndex);
  }
  RecoveredList->EndUpdate();
  SaveSettings();
}

void TXDRImagesFrm::SortComboBoxChange(plat::TObject*) {
  AddPendingFiles();
  const int index = SortComboBox->ItemIndex();
  // Choosing no sort, or having no item selected, leaves the sort column as it was and only
  // switches the state off.
  if (index <= 0) {
    RecoveredList->SetSortState(ssNone);
  } else {
    // A sort direction already in use carries over to the new column: going from Name descending
    // to Size stays descending. An unsorted list starts ascending.
    const uint8_t state =
        RecoveredList->SortState() == ssNone ? uint8_t(ssAscending) : RecoveredList->SortState();
    // The column first, so that the list sorts once.
    RecoveredList->SetSortColumn(index - 1);
    if (RecoveredList->SortState() != state) RecoveredList->SetSortState(state);
  }
  SaveSettings();
}

void TXDRImagesFrm::RecoveredListColumnClick(plat::TObject*, plat::TListColumn*) {
  AddPendingFiles();
  // Column sorting is switched on in the list itself, so this handler does not sort by the clicked
  // column; it only brings the combo and the stored settings into line with the list.
  SyncSortCombo();
  SaveSettings();
}

// --- preview

void TXDRImagesFrm::Resize() {
  TXCustomDRFrame::Resize();
  LayoutPreview();
}

void TXDRImagesFrm::FilesPanelResize(plat::TObject*) { LayoutPreview(); }
void TXDRImagesFrm::ImagePanelResize(plat::TObject*) { LayoutPreview(); }

void TXDRImagesFrm::LayoutPreview() {
  // SetBounds below can raise ImagePanelResize, which leads back here, and resizing_ stops that
  // recursion. The last test covers a resize that comes before BuildDesign has made the controls.
  if (resizing_ || !show_preview_ || !FoundGroupBox) return;
  resizing_ = true;
  const int width = FoundGroupBox->Width();
  // At normal scaling a group box 700 wide gives a panel of 492, leaving 208 for the list and
  // margins. From 832 on the panel stays at 624, and since 832 - 208 is also 624, its width does
  // not jump at the limit.
  const int panel = width < XCore::WinUtils::ScaledToScreen(832)
                        ? width - XCore::WinUtils::ScaledToScreen(208)
                        : XCore::WinUtils::ScaledToScreen(624);
  if (ImagePanel->Width() != panel) {
    // Kept at the right edge even when the panel's parent is mid-layout.
    ImagePanel->SetBounds(FilesPanel->ClientWidth() - panel, ImagePanel->Top(), panel,
                          ImagePanel->Height());
    PreviewImage->Invalidate();
  }
  resizing_ = false;
}

void TXDRImagesFrm::ClearPreview() {
  ImageLabel->SetCaption("");
  preview_object_->Clear();
  PreviewImage->SetImage(nullptr);
}

void TXDRImagesFrm::RecoveredListSelectItem(plat::TObject*, plat::TListItem* item, bool selected) {
  if (!show_preview_) return;
  auto* file = item ? static_cast<TXDRFileItem*>(item->Data()) : nullptr;
  // Only a single selected file is previewed; a deselection or a selection of several files
  // empties the pane.
  if (selected && file && RecoveredList->SelCount() == 1)
    ShowPreviewOf(*file);
  else
    ClearPreview();
}

// The source is read again at the preview's size; a file that no longer
// checks out at its place, or reads that fail, leave the preview empty.
void TXDRImagesFrm::ShowPreviewOf(TXDRFileItem& file) {
  // The control is detached from preview_object_ before that object is filled again; it gets the
  // pointer back only after a picture has been loaded.
  ClearPreview();
  ImageLabel->SetCaption(GetText(wizard::kTextMakingPreview));
  const std::string size_text = XCore::Strings::ByteSizeText(double(file.Size()));
  ImageLabel->SetCaption(
      XCore::Strings::SafeFormat(GetText(wizard::kTextPreviewFileSize), {size_text}));
  // This stays empty unless a picture is made, so each way of failing also clears the interim file
  // size from the label at the end.
  std::string final_text;
  try {
    const TXDRScanFormatClass* format_class = ScanFormatClassByExtension(file.Extension);
    plat::TStream* source = PreviewSource();
    if (format_class && source) {
      plat::Owned<TXDRScanFormat> format = format_class->Create();
      // The file's blocks are checked against the source first, and only blocks that pass are
      // decoded.
      if (format->ValidateBlocks(*source, *file.Blocks())) {
        TXSize dims;
        plat::TBitmap picture;
        if (format->MakePreview(dims, picture, *file.Blocks(), *source) && !picture.Empty())
          preview_object_->LoadFromObject(&picture);
      }
      if (!preview_object_->IsEmpty()) {
        PreviewImage->SetImage(preview_object_.get());
        // The caption uses the pixel size recorded for the file, not that of the reduced preview,
        // and leaves it out when it is unknown.
        final_text =
            file.PictureSize.IsEmpty()
                ? XCore::Strings::SafeFormat(GetText(wizard::kTextPreviewSizeOnly), {size_text})
                : XCore::Strings::SafeFormat(GetText(wizard::kTextPreviewSizeAndPixels),
                                             {size_text, file.PictureSize.ToText()});
      }
    }
  } catch (const plat::Exception&) {
    // A read or decoding error ends only this preview: it is cleared here without a message, and
    // the page carries on.
    XCore::Errors::ClearError();
  }
  ImageLabel->SetCaption(final_text);
}
