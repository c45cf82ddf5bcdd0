// The disk-image page: while the volume is copied into the image file, and
// once the copy has ended, it shows the image thread's log lines; after the
// end the user may keep them as a UTF-8 text file.
#pragma once

#include <string>
#include <vector>

#include "platform/memo.h"
#include "platform/save_dialog.h"
#include "ui/buttons.h"
#include "ui/panels.h"
#include "wizard/dr_frames.h"

class TXDRImageFileFrm : public TXCustomDRFrame {
  PLAT_CLASS(TXDRImageFileFrm, TXCustomDRFrame)

 public:
  using TXCustomDRFrame::TXCustomDRFrame;
  void Localize() override;
  void ProcessInitDataNotification(IXNotification* notification) override;

  // Takes the log's notifications from `gear` (the engine's view gear; made
  // frames observe it by themselves). Another call replaces the source.
  void ObserveLog(IXObservable* gear);
  void ClearLog(IXNotification* notification);
  void AddLogLine(IXNotification* notification);
  void SaveLogBtnClick(plat::TObject* sender);

  const std::vector<std::string>& LogLines() const { return lines_; }
  // What a saved log holds: the UTF-8 signature, then each line ending in LF.
  static std::string LogFileText(const std::vector<std::string>& lines);

  TXGroupBox* StatusGroupBox = nullptr;
  plat::TMemo* StatusLog = nullptr;
  TXButton* SaveLogBtn = nullptr;
  plat::TSaveDialog SaveLogDlg;

 protected:
  void BuildDesign() override;
  void InitializeFrame() override;
  void FinalizeFrame() override;

 private:
  // The disk being copied, when the engine knows one.
  std::string SourceDisk() const;
  std::vector<std::string> lines_;
  plat::IRef<IXObserverKeeper> clear_keeper_;
  plat::IRef<IXObserverKeeper> line_keeper_;
};
