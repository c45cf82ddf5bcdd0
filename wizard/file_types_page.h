// The file-types page: in advanced mode the user picks which kinds of file
// and which single extensions the deep scan looks for. The page edits the
// settings' file-type filter through its published flags, one per extension
// with the dot written as "_" ("_jpg"), so a filter without some flag simply
// shows that extension unchecked and never gets it written.
#pragma once

#include <string>

#include "core/object_model.h"
#include "ui/buttons.h"
#include "ui/list_view.h"
#include "ui/panels.h"
#include "wizard/dr_frames.h"

class TXDRFileTypesFrm : public TXCustomDRFrame {
  PLAT_CLASS(TXDRFileTypesFrm, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;

  // The filter the page edits (not owned): the one set, else the file-type
  // filter of the engine's settings; none without either.
  TXPersistent* Filter() const;
  void SetFilter(TXPersistent* filter) { filter_ = filter; }

  // Every init-data notification (the one sent when the wizard is built and
  // the one on entering the page) fills the checks from the filter.
  void ProcessInitDataNotification(IXNotification* notification) override;
  // Leaving the page (and only that) writes the filter.
  void ProcessUpdateDataNotification(IXNotification* notification) override;
  // The filter cleared, then each extension's flag and the three group flags
  // written from the checks; flags the filter lacks are skipped.
  void WriteFilter();

  // The item that shows the extension (".jpg"); none when no list has it.
  plat::TListItem* ExtensionItem(const std::string& extension) const;

  TXGroupBox* FileTypesGroupBox = nullptr;
  TXCheckBox* ImagesChk = nullptr;
  TXListView* ImageTypesView = nullptr;
  TXCheckBox* VideoChk = nullptr;
  TXListView* VideoTypesView = nullptr;
  TXCheckBox* AudioChk = nullptr;
  TXListView* AudioTypesView = nullptr;

 protected:
  void BuildDesign() override;

 private:
  void ReadFilter();
  TXPersistent* filter_ = nullptr;
};
