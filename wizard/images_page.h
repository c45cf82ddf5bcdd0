// The scanning and results page: one frame for both. While the deep scan
// runs, every found file becomes a list item with its thumbnail (or the icon
// of its kind); on the results page the user checks the files to restore and
// sees a larger preview of the one selected, read again from the source.
//
// The thumbnail leaves the found file for the large image list as the file
// arrives, so that each picture is held once. Files arrive one notification
// each, and a single drain of the engine's queue can carry thousands: their
// list items are made in batches inside one list update, the main loop
// running between batches.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/image_containers.h"
#include "platform/image_list.h"
#include "platform/menus.h"
#include "platform/message_queue.h"
#include "platform/std_controls.h"
#include "recovery/found_files.h"
#include "recovery/recovery_settings.h"
#include "ui/buttons.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/list_view.h"
#include "ui/panels.h"
#include "wizard/dr_frames.h"
#include "wizard/page_actions.h"

// The list's group of a found file's extension: 1 video, 2 audio, 0 the rest.
int FoundFileGroup(const std::string& extension);
// The Date column: the creation time, else the modification time, else the
// language's "unknown" text.
std::string FoundFileDateText(const TXDRFileItem& file);

class TXDRImagesFrm : public TXCustomDRFrame {
  PLAT_CLASS(TXDRImagesFrm, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Localize() override;
  void ProcessInitDataNotification(IXNotification* notification) override;

  // How many files one batch adds at most, and for how long, before the
  // main loop runs again.
  static constexpr int kAddBatch = 256;
  static constexpr uint32_t kBatchMillis = 40;
  // How many thumbnails stay ready to draw (more when more are on show).
  static constexpr int kReadyThumbnails = 128;

  // The view gear's file-kind pictures (not owned), entry i for entry i of
  // the extension list; made into the image lists when the page is emptied,
  // or at once while the list is empty.
  void SetFileKindImages(TXImageCollection* small_images, TXImageCollection* large_images);
  // Where the view mode and the sort are read from and written to (not
  // owned); none: the engine's settings when they are the recovery ones.
  void SetSettings(TXCustomDRIni* settings) { settings_ = settings; }
  // The stream the preview reads found files from (not owned); none: the
  // worker's open source.
  void SetPreviewSource(plat::TStream* source) { preview_source_ = source; }

  bool GroupByType() const { return group_by_type_; }
  void SetGroupByType(bool value);
  bool ShowPreview() const { return show_preview_; }

  // Observers of the view gear.
  void OnAddFile(IXNotification* notification);
  void OnRefreshSelected(IXNotification* notification);
  // Adds every file still waiting for its batch (before anything reads the
  // whole list).
  void AddPendingFiles();
  int PendingFiles() const { return static_cast<int>(pending_.size()); }

  void ItemChecked(plat::TObject* sender, plat::TListItem* item);
  void CheckAllBtnClick(plat::TObject* sender);
  void UncheckAllBtnClick(plat::TObject* sender);
  void actCheckImageFilesExecute(plat::TObject* sender);
  void actCheckVideoFilesExecute(plat::TObject* sender);
  void actCheckAudioFilesExecute(plat::TObject* sender);
  void actUncheckImageFilesExecute(plat::TObject* sender);
  void actUncheckVideoFilesExecute(plat::TObject* sender);
  void actUncheckAudioFilesExecute(plat::TObject* sender);
  void actCheckSelectedExecute(plat::TObject* sender);
  void actUncheckSelectedExecute(plat::TObject* sender);
  void ShowThnClick(plat::TObject* sender);
  void SortComboBoxChange(plat::TObject* sender);
  void RecoveredListColumnClick(plat::TObject* sender, plat::TListColumn* column);
  void RecoveredListSelectItem(plat::TObject* sender, plat::TListItem* item, bool selected);
  void FilesPanelResize(plat::TObject* sender);
  void ImagePanelResize(plat::TObject* sender);

  plat::TColor ListColor = plat::clWindow;
  plat::TColor PanelColor = plat::clBtnFace;
  TXImageObject* PreviewObject() const { return preview_object_.get(); }

  TXGroupBox* FoundGroupBox = nullptr;
  TXLabel* Label1 = nullptr;
  plat::TComboBox* SortComboBox = nullptr;
  TXButton* CheckAllBtn = nullptr;
  TXButton* UncheckAllBtn = nullptr;
  TXRadioButton* ShowThnBtn = nullptr;
  TXRadioButton* ShowDetailsBtn = nullptr;
  TXPanel* FilesPanel = nullptr;
  TXListView* RecoveredList = nullptr;
  TXPanel* ImagePanel = nullptr;
  TXPanel* ImageTopPanel = nullptr;
  TXLabel* ImageLabel = nullptr;
  TXImage* PreviewImage = nullptr;
  TXPanel* Panel1 = nullptr;
  TXLabel* Label2 = nullptr;
  plat::TImageList* LargeImages() const { return large_images_.get(); }
  plat::TImageList* SmallImages() const { return small_images_.get(); }
  // The check commands of the split buttons' menus; each runs the handler
  // of its name plus "Execute".
  wizard::TActionList* ActionList1 = nullptr;
  wizard::TAction* actCheckImageFiles = nullptr;
  wizard::TAction* actCheckVideoFiles = nullptr;
  wizard::TAction* actCheckAudioFiles = nullptr;
  wizard::TAction* actUncheckImageFiles = nullptr;
  wizard::TAction* actUncheckVideoFiles = nullptr;
  wizard::TAction* actUncheckAudioFiles = nullptr;
  wizard::TAction* actCheckSelected = nullptr;
  wizard::TAction* actUncheckSelected = nullptr;
  plat::TPopupMenu* CheckPopupMenu = nullptr;
  plat::TPopupMenu* UncheckPopupMenu = nullptr;

 protected:
  void BuildDesign() override;
  void InitializeFrame() override;
  void Resize() override;

 private:
  TXCustomDRIni* Settings() const;
  plat::TStream* PreviewSource() const;
  void EmptyList();
  void MakeImageLists();
  void ApplySettings();
  void SaveSettings();
  void SyncSortCombo();
  // The file's kind icon, and its thumbnail moved into the large list.
  void TakeThumbnail(TXDRFileItem& file);
  void AddFileItem(TXDRFileItem& file);
  // The thumbnail framed into the large list; -1 when it does not draw.
  int AddThumbnail(const TXImageObject& thumbnail);
  void AddBatch();
  void PostBatch();
  void BatchWndProc(plat::TMessage& message);
  void LayoutPreview();
  void ClearPreview();
  void ShowPreviewOf(TXDRFileItem& file);
  void CheckSelected(bool checked);
  void MakeActions();
  // A popup of the actions, none for a separator.
  plat::TPopupMenu* NewActionMenu(std::initializer_list<wizard::TAction*> actions);

  plat::Owned<TXImageObject> preview_object_;
  plat::Owned<plat::TImageList> large_images_;
  plat::Owned<plat::TImageList> small_images_;
  TXImageCollection* small_kinds_ = nullptr;
  TXImageCollection* large_kinds_ = nullptr;
  TXCustomDRIni* settings_ = nullptr;
  plat::TStream* preview_source_ = nullptr;
  bool show_preview_ = false;
  bool group_by_type_ = false;
  bool resizing_ = false;
  bool applying_settings_ = false;
  // Files announced but not yet in the list, in order.
  std::deque<TXDRFileItem*> pending_;
  bool batch_posted_ = false;
  plat::HWND batch_wnd_ = 0;
};
